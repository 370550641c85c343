// The stand-in engine's operations that the plugin never calls. They exist
// because the engine's table has them at fixed slots; a call of any of them
// means the plugin reached the wrong slot or grew a dependency it must not
// have, so each notes a violation naming itself and answers 0 or null.
#include "standin/engine.h"

void StandinEngine::unused(const char* operation) {
    violations.push_back(std::string("the plugin called ") + operation + ", which it never uses");
}

#if defined(_WIN32)
AGSWindow AGS_INTERFACE_CALL StandinEngine::GetWindowHandle() {
    unused("GetWindowHandle");
    return nullptr;
}

void* AGS_INTERFACE_CALL StandinEngine::GetDirectDraw2() {
    unused("GetDirectDraw2");
    return nullptr;
}

void* AGS_INTERFACE_CALL StandinEngine::GetBitmapSurface(AGSBitmap* /*bitmap*/) {
    unused("GetBitmapSurface");
    return nullptr;
}
#endif

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetScreen() {
    unused("GetScreen");
    return nullptr;
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetSavedData(char* /*buffer*/, int32_t /*size*/) {
    unused("GetSavedData");
    return 0;
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetVirtualScreen() {
    unused("GetVirtualScreen");
    return nullptr;
}

void AGS_INTERFACE_CALL StandinEngine::DrawText(int32_t /*x*/, int32_t /*y*/, int32_t /*font*/,
                                                int32_t /*colour*/, char* /*text*/) {
    unused("DrawText");
}

void AGS_INTERFACE_CALL StandinEngine::GetScreenDimensions(int32_t* /*width*/, int32_t* /*height*/,
                                                           int32_t* /*colourDepth*/) {
    unused("GetScreenDimensions");
}

void AGS_INTERFACE_CALL StandinEngine::GetMousePosition(int32_t* /*x*/, int32_t* /*y*/) {
    unused("GetMousePosition");
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetCurrentRoom() {
    unused("GetCurrentRoom");
    return 0;
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetNumBackgrounds() {
    unused("GetNumBackgrounds");
    return 0;
}

int32_t AGS_INTERFACE_CALL StandinEngine::GetCurrentBackground() {
    unused("GetCurrentBackground");
    return 0;
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::GetBackgroundScene(int32_t /*frame*/) {
    unused("GetBackgroundScene");
    return nullptr;
}

int32_t AGS_INTERFACE_CALL StandinEngine::FWrite(void* /*buffer*/, int32_t /*length*/,
                                                 int32_t /*file*/) {
    unused("FWrite");
    return 0;
}

int32_t AGS_INTERFACE_CALL StandinEngine::FRead(void* /*buffer*/, int32_t /*length*/,
                                                int32_t /*file*/) {
    unused("FRead");
    return 0;
}

void AGS_INTERFACE_CALL StandinEngine::DrawTextWrapped(int32_t /*x*/, int32_t /*y*/,
                                                       int32_t /*width*/, int32_t /*font*/,
                                                       int32_t /*colour*/, const char* /*text*/) {
    unused("DrawTextWrapped");
}

void AGS_INTERFACE_CALL StandinEngine::SetVirtualScreen(AGSBitmap* /*bitmap*/) {
    unused("SetVirtualScreen");
}

int32_t AGS_INTERFACE_CALL StandinEngine::LookupParserWord(const char* /*word*/) {
    unused("LookupParserWord");
    return 0;
}

void AGS_INTERFACE_CALL StandinEngine::BlitBitmap(int32_t /*x*/, int32_t /*y*/,
                                                  AGSBitmap* /*bitmap*/, int32_t /*masked*/) {
    unused("BlitBitmap");
}

void AGS_INTERFACE_CALL StandinEngine::PollSystem() {
    unused("PollSystem");
}

void* AGS_INTERFACE_CALL StandinEngine::GetGameOptions() {
    unused("GetGameOptions");
    return nullptr;
}

void* AGS_INTERFACE_CALL StandinEngine::GetPalette() {
    unused("GetPalette");
    return nullptr;
}

void AGS_INTERFACE_CALL StandinEngine::SetPalette(int32_t /*start*/, int32_t /*finish*/,
                                                  void* /*palette*/) {
    unused("SetPalette");
}

void AGS_INTERFACE_CALL StandinEngine::RoomToViewport(int32_t* /*x*/, int32_t* /*y*/) {
    unused("RoomToViewport");
}

void AGS_INTERFACE_CALL StandinEngine::ViewportToRoom(int32_t* /*x*/, int32_t* /*y*/) {
    unused("ViewportToRoom");
}

AGSBitmap* AGS_INTERFACE_CALL StandinEngine::CreateBlankBitmap(int32_t /*width*/,
                                                               int32_t /*height*/,
                                                               int32_t /*colourDepth*/) {
    unused("CreateBlankBitmap");
    return nullptr;
}

void AGS_INTERFACE_CALL StandinEngine::FreeBitmap(AGSBitmap* /*bitmap*/) {
    unused("FreeBitmap");
}

void* AGS_INTERFACE_CALL StandinEngine::GetViewFrame(int32_t /*view*/, int32_t /*loop*/,
                                                     int32_t /*frame*/) {
    unused("GetViewFrame");
    return nullptr;
}

#define VARNATHE_STANDIN_PLACEHOLDER(operation)          \
    void AGS_INTERFACE_CALL StandinEngine::operation() { \
        unused(#operation);                              \
    }
VARNATHE_STANDIN_PLACEHOLDERS(VARNATHE_STANDIN_PLACEHOLDER)
#undef VARNATHE_STANDIN_PLACEHOLDER
