// What AGS_EngineStartup tells the engine: the script functions by name and
// the events the plugin asks to hear about. Both are constant data, walked
// in order by one loop each.
#ifndef VARNATHE_HOST_REGISTRATION_TABLE_H
#define VARNATHE_HOST_REGISTRATION_TABLE_H

#include <cstddef>
#include <cstdint>

struct ScriptRegistration {
    const char* name;
    void* function;
};

extern const ScriptRegistration scriptRegistrations[];
extern const size_t scriptRegistrationCount;

extern const int32_t eventRequests[];
extern const size_t eventRequestCount;

#endif
