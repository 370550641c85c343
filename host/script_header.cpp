// The declarations match the registration table line for line: same names,
// same number of integer arguments. The editor is given this one address to
// register and later to withdraw, so the text has static storage and never
// moves.
#include "host/script_header.h"

const char scriptHeader[] =
    "import void DrawBoxBlur(int spriteD, int radius);\r\n"
    "import void ReadWalkBehindIntoSprite(int sprite,int bgsprite,int walkbehindBaseline);\r\n"
    "import int CalculateThings();\r\n"
    "import int Objindex(int i);\r\n"
    "import int Chrindex(int i);\r\n"
    "import int Walkindex(int i);\r\n"
    "import int Baseindex(int i);\r\n";

static_assert(sizeof scriptHeader == 287 + 1, "the header is 287 bytes before its NUL");
