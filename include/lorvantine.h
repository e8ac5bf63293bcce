/* The public interface of liblorvantine.so: every entry the library
 * exports. */
#ifndef LORVANTINE_H
#define LORVANTINE_H

#include "lorvantine_interfaces.h"

#define LV_PUBLIC __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The factories of the interface objects. Each object lives until its
 * Release slot is called. */
LV_PUBLIC lvExternalFunctions* CreateExternalFunctions(void);
LV_PUBLIC lvSemanticFunctions* CreateSemanticFunctions(void);
/* 1 and the object in *out, or 0 and null when memory is short (0 for a
 * null out). */
LV_PUBLIC int32_t LX_CreateTransactionFunctions(lvTransactionFunctions** out);

/* Frees a text that a slot handed out (Describe answers, Modify errors, SQL
 * texts) for the report that gave it; other pointers are ignored. */
LV_PUBLIC void lvFreeString(LXInstance* report, char16_t* text);

#ifdef __cplusplus
}
#endif

#endif
