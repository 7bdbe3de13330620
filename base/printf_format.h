// The format check of the library's printf-style functions. Their text is
// formatted by the C99 printf of the C++ runtime; where the compiler's
// plain "printf" check means an older one (MinGW's, which knows no %zu),
// the build names the C99 checker in ROLLWISE_PRINTF instead.
#pragma once

#ifndef ROLLWISE_PRINTF
#define ROLLWISE_PRINTF printf
#endif
