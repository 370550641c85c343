// The registered names are the names that the script header declares, in
// the header's order. Each event is requested with a single bit.
#include "host/registration_table.h"

#include "host/script_functions.h"
#include "include/agsplugin.h"

// A script function's address as RegisterScriptFunction takes it.
// clang-format off
#define SCRIPT_FUNCTION(name) {#name, reinterpret_cast<void*>(&(name))}
// clang-format on

const ScriptRegistration scriptRegistrations[] = {
    SCRIPT_FUNCTION(DrawBoxBlur),     SCRIPT_FUNCTION(ReadWalkBehindIntoSprite),
    SCRIPT_FUNCTION(CalculateThings), SCRIPT_FUNCTION(Objindex),
    SCRIPT_FUNCTION(Chrindex),        SCRIPT_FUNCTION(Walkindex),
    SCRIPT_FUNCTION(Baseindex),
};
const size_t scriptRegistrationCount = sizeof scriptRegistrations / sizeof scriptRegistrations[0];

const int32_t eventRequests[] = {
    AGSE_PREGUIDRAW, AGSE_PRESCREENDRAW, AGSE_SAVEGAME, AGSE_RESTOREGAME, AGSE_POSTSCREENDRAW,
};
const size_t eventRequestCount = sizeof eventRequests / sizeof eventRequests[0];
