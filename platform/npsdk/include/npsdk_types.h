// Basic types and status codes shared by the NP SDK core and its modules.
#ifndef NPSDK_TYPES_H
#define NPSDK_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int32_t s32;

#define DPP_OK 0u

// Argument checks.
#define PLIX_PAR_CHK_POINT_NULL 0x1201u
#define PLIX_PAR_CHK_ARGIN_ZERO 0x1202u
#define PLIX_PAR_CHK_INVALID_INDEX_LOW 0x1205u
#define PLIX_PAR_CHK_INVALID_INDEX_UPPER 0x1206u
// The same codes by the names the modules return them under.
#define PLIX_ERR_POINT_NULL PLIX_PAR_CHK_POINT_NULL
#define PLIX_ERR_VAL_ZERO PLIX_PAR_CHK_ARGIN_ZERO
#define PLIX_ERR_BELOW_MIN PLIX_PAR_CHK_INVALID_INDEX_LOW
#define PLIX_ERR_ABOVE_MAX PLIX_PAR_CHK_INVALID_INDEX_UPPER

// Red-black tree.
#define PLIX_ERR_RB_KEY_EXIST 0x1001u
#define PLIX_ERR_RB_KEY_NOT_EXIST 0x1002u
#define PLIX_ERR_RB_FULL 0x1003u
#define PLIX_ERR_RB_INVALID 0x1004u

// Doubly linked list.
#define PLIX_ERR_DLINK_FULL 0x1101u
#define PLIX_ERR_DLINK_NOT_FOUND 0x1102u
#define PLIX_ERR_DLINK_INVALID 0x1103u

// Register layer.
#define DPP_ERR_REG_ID_INVALID 0x1301u
#define DPP_ERR_REG_OFFSET_INVALID 0x1302u

// Device layer and mutexes.
#define DPP_ERR_DEV_MUTEX_TYPE 0x1401u
#define PLIX_ERR_MUTEX_NOT_HELD 0x1402u

// Memory functions.
#define PLIX_ERR_MEM_OVERFLOW 0x1501u

// AVL tree.
#define PLIX_ERR_AVL_KEY_EXIST 0x1701u
#define PLIX_ERR_AVL_KEY_NOT_EXIST 0x1702u
#define PLIX_ERR_AVL_FULL 0x1703u
#define PLIX_ERR_AVL_INVALID 0x1704u

// Index list stack.
#define PLIX_ERR_LISTSTACK_INVALID 0x1801u
#define PLIX_ERR_LISTSTACK_INDEX 0x1802u
#define PLIX_ERR_LISTSTACK_ALLOC 0x1803u
#define PLIX_ERR_LISTSTACK_EMPTY 0x1804u

// Debug shell.
#define NPSDK_SHELL_ERR_NOT_FOUND 0x1901u
#define NPSDK_SHELL_ERR_ARGS 0x1902u

#endif
