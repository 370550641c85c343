// The registered names are the names that the script header declares, in
// the header's order: both come from the one table of script_functions.h.
// Each event is requested with a single bit.
#include "host/registration_table.h"

#include "host/script_functions.h"
#include "include/agsplugin.h"

// A script function's name and address as RegisterScriptFunction takes them.
#define VARNATHE_REGISTER_SCRIPT_FUNCTION(result, name, parameters) \
    {#name, reinterpret_cast<void*>(&(name))},

const ScriptRegistration scriptRegistrations[] = {
    VARNATHE_SCRIPT_FUNCTIONS(VARNATHE_REGISTER_SCRIPT_FUNCTION)};
const size_t scriptRegistrationCount = sizeof scriptRegistrations / sizeof scriptRegistrations[0];

const int32_t eventRequests[] = {
    AGSE_PREGUIDRAW, AGSE_PRESCREENDRAW, AGSE_SAVEGAME, AGSE_RESTOREGAME, AGSE_POSTSCREENDRAW,
};
const size_t eventRequestCount = sizeof eventRequests / sizeof eventRequests[0];
