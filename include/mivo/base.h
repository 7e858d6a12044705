/* Calling conventions and layout checks that the other headers share. */
#ifndef MIVO_BASE_H
#define MIVO_BASE_H

#include <stddef.h>
#include <windows.h>

#ifdef _WIN32
#define MV_API __stdcall /* the exports */
#define MV_CDECL __cdecl /* the caller's callbacks */
#else
#define MV_API
#define MV_CDECL
#endif

/* clang-format off */
#ifdef __cplusplus
#define MV_BEGIN_DECLS extern "C" {
#define MV_END_DECLS }
#else
#define MV_BEGIN_DECLS
#define MV_END_DECLS
#endif
/* clang-format on */

/* Records have fixed layouts on 32-bit Windows. A compiler set to lay them out otherwise stops at one of these. */
#define MV_ASSERT_LAYOUT(name, test) typedef char MvLayout_##name[sizeof(void*) != 4 || (test) ? 1 : -1]
#define MV_ASSERT_SIZE(record, size) MV_ASSERT_LAYOUT(record, sizeof(record) == (size))
#define MV_ASSERT_OFFSET(record, field, offset) MV_ASSERT_LAYOUT(record##_##field, offsetof(record, field) == (offset))

#endif
