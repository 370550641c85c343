// The script header that the editor offers to game scripts: one import line
// per registered script function, each ended by CR LF.
#ifndef VARNATHE_HOST_SCRIPT_HEADER_H
#define VARNATHE_HOST_SCRIPT_HEADER_H

extern const char scriptHeader[];

#endif
