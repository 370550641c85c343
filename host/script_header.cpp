// One import line per row of the table of script_functions.h, each ended by
// CR LF, so the declarations match the registration table line for line:
// same names, same order, same number of integer arguments. The editor is
// given this one address to register and later to withdraw, so the text
// has static storage and never moves.
#include "host/script_header.h"

#include "host/script_functions.h"

// Stringizing keeps the blanks between the tokens of a row as one blank each
// and adds none: "(int sprite,int bgsprite,int walkbehindBaseline)" stays
// as written.
#define VARNATHE_SCRIPT_IMPORT(result, name, parameters) \
    "import " #result " " #name #parameters ";\r\n"

const char scriptHeader[] = VARNATHE_SCRIPT_FUNCTIONS(VARNATHE_SCRIPT_IMPORT);

static_assert(sizeof scriptHeader == 287 + 1, "the header is 287 bytes before its NUL");
