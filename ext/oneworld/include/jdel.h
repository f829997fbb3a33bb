/* OneWorld stand-in: value types and utilities (libjdel).
 * MATH_NUMERIC and JDEDATE sit inside packed parameter structures, so both are
 * byte-packed. Every function is plain C and none throws. */
#ifndef JDEL_H
#define JDEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
typedef struct {              /* 49 bytes */
    char     digits[33];      /* 0..32 decimal digits, most significant first, NUL-terminated */
    char     sign;            /* '-' negative, 0 otherwise */
    char     editCode;        /* unused, 0 */
    int16_t  decimals;        /* digits after the decimal point */
    int16_t  length;          /* number of digits held; 0: the member carries no value */
    uint16_t flags;           /* 0 */
    char     currency[4];     /* "" */
    int16_t  currencyDecimals;
    int16_t  precision;
} MATH_NUMERIC;

typedef struct {              /* 6 bytes; 0/0/0 is "no date" */
    int16_t nYear, nMonth, nDay;
} JDEDATE;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(MATH_NUMERIC) == 49, "MATH_NUMERIC is 49 bytes");
static_assert(sizeof(JDEDATE) == 6, "JDEDATE is 6 bytes");
#else
_Static_assert(sizeof(MATH_NUMERIC) == 49, "MATH_NUMERIC is 49 bytes");
_Static_assert(sizeof(JDEDATE) == 6, "JDEDATE is 6 bytes");
#endif

/* Longest FormatMathNumeric text with its NUL: '-', 32 digits, '.', '0'. */
#define MN_TEXT_MAX 36
#define MN_MAX_DIGITS 32

/* Results of the value functions. */
#define MN_OK       0
#define MN_INVALID  2
#define MN_OVERFLOW 3
#define MN_FAILED   4

/* OneWorld type codes of value buffers. */
#define OWTYPE_CHAR         1
#define OWTYPE_STRING       2
#define OWTYPE_MATH_NUMERIC 9
#define OWTYPE_JDEDATE      11

void ZeroMathNumeric(MATH_NUMERIC *m);
void MathCopy(MATH_NUMERIC *dest, const MATH_NUMERIC *src);
int FormatMathNumeric(char *dest, const MATH_NUMERIC *m);
int ParseNumericString(MATH_NUMERIC *m, const char *text);
int MathNumericToLong(const MATH_NUMERIC *m, int32_t *out);
int LongToMathNumeric(int32_t value, MATH_NUMERIC *m);

int IsJDEDATENull(const JDEDATE *d);
void JDEDATEToday(JDEDATE *d);
int32_t DateDifference(const JDEDATE *from, const JDEDATE *to);

void jdeStrcpyFillAndTerminate(char *dest, const char *src, size_t size, char fill);
char *jdeStripTrailingBlanks(char *s);
int jdeIsBlankOrNull(const char *s);
int GetLocalComputerName(char *buf, int size);

#ifdef __cplusplus
}
#endif
#endif
