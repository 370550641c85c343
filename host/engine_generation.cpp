// The engine's generation and engine 4's script functions (see the header).
// The names and the refusals are one table, walked by one loop.
#include "host/engine_generation.h"

#include "host/plugin_state.h"

EngineGeneration engineGeneration = EngineGeneration::engine3;

namespace {
struct ScriptGetterName {
    const char* name;
    const char* alternative;  // looked up when `name` is missing, or null
    const char* refusal;      // what AbortGame says when both are missing
};

// A row: the function's name, the name looked up when that one is missing
// (or null), and the refusal that names the function.
#define VARNATHE_GETTER(function, alternative)                                                     \
    {                                                                                              \
        function, alternative,                                                                     \
            "Varnathe cannot list this room: the engine has no script function " function          \
            ", which the plugin reads objects and characters with. Look for a newer Varnathe for " \
            "this engine."                                                                         \
    }

const ScriptGetterName scriptGetterNames[scriptGetterCount] = {
    VARNATHE_GETTER("Object::get_Visible", nullptr),
    VARNATHE_GETTER("Object::get_Transparency", nullptr),
    VARNATHE_GETTER("Object::get_Baseline", nullptr),
    VARNATHE_GETTER("Object::get_Y", nullptr),
    VARNATHE_GETTER("Character::get_Room", nullptr),
    VARNATHE_GETTER("Character::get_y", "Character::get_Y"),
    VARNATHE_GETTER("Character::get_Transparency", nullptr),
    VARNATHE_GETTER("Character::get_Baseline", nullptr),
};
#undef VARNATHE_GETTER

void* scriptGetters[scriptGetterCount];
bool scriptGettersLookedUp = false;
const char* scriptGetterRefusal = nullptr;
}  // namespace

EngineGeneration generationOfVersion(const char* versionText) {
    constexpr int32_t firstEngine4 = 4;
    if (versionText == nullptr) {
        return EngineGeneration::engine3;
    }
    // Stops once the number reaches 4, so that no number of digits overflows.
    int32_t major = 0;
    for (const char* digit = versionText; *digit >= '0' && *digit <= '9' && major < firstEngine4;
         ++digit) {
        major = major * 10 + (*digit - '0');
    }
    return major >= firstEngine4 ? EngineGeneration::engine4 : EngineGeneration::engine3;
}

const char* missingScriptGetter() {
    if (!scriptGettersLookedUp) {
        scriptGettersLookedUp = true;
        for (uint8_t getter = 0; getter < scriptGetterCount; ++getter) {
            const ScriptGetterName& names = scriptGetterNames[getter];
            void* function = engine->GetScriptFunctionAddress(names.name);
            if (function == nullptr && names.alternative != nullptr) {
                function = engine->GetScriptFunctionAddress(names.alternative);
            }
            scriptGetters[getter] = function;
            if (function == nullptr && scriptGetterRefusal == nullptr) {
                scriptGetterRefusal = names.refusal;
            }
        }
    }
    return scriptGetterRefusal;
}

HandleFlag objectVisibleGetter() {
    return reinterpret_cast<HandleFlag>(scriptGetters[objectVisible]);
}

HandleNumber scriptGetter(ScriptGetter getter) {
    return reinterpret_cast<HandleNumber>(scriptGetters[getter]);
}

void forgetScriptGetters() {
    for (void*& function : scriptGetters) {
        function = nullptr;
    }
    scriptGettersLookedUp = false;
    scriptGetterRefusal = nullptr;
}
