// Row shapes of the fake block drivers. A block's table file
// (platform/npsdk/fakes/<block>.inc) is a list of rows, one per outside
// function of that block's driver:
//
//   NP_FAKE_GET(name, store, nidx, words, types...)       fills its pointers from the store
//   NP_FAKE_SET(name, store, nidx, words, types...)       replaces the entry by its values
//   NP_FAKE_GET_WORD(name, store, nidx, word, types...)   one word of an entry, at position word
//   NP_FAKE_MARK(name, store, nidx, value, types...)      the entry becomes {value}
//   NP_FAKE_CALL(name, store, nidx, words, types...)      only logged (store unused)
//   NP_FAKE_CUSTOM(name, store, nidx, words, types...)    declared here, body written by hand
//
// types are the C parameter types, the device id (u32) first. The nidx
// parameters after the device are the entry's key (at most 3); the rest are the
// payload: u32 and u64 values and const u32 * inputs (a Set stores them in
// order, a u64 as low then high word), u32 * and u64 * outputs (a Get fills them
// in order). A lone u32 pointer in the payload is a record of `words` words;
// with several pointers each u32 * is one word. Rows sharing a store name share
// entries, so a setter and its getter round-trip.
#ifndef NPSDK_FAKE_ROW_H
#define NPSDK_FAKE_ROW_H

#define NPF_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, N, ...) N
#define NPF_NARGS(...) NPF_NARGS_(__VA_ARGS__, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define NPF_CAT_(a, b) a##b
#define NPF_CAT(a, b) NPF_CAT_(a, b)

// Parameter lists with generated names a0, a1, ...
#define NPF_P1(t0) t0 a0
#define NPF_P2(t0, t1) NPF_P1(t0), t1 a1
#define NPF_P3(t0, t1, t2) NPF_P2(t0, t1), t2 a2
#define NPF_P4(t0, t1, t2, t3) NPF_P3(t0, t1, t2), t3 a3
#define NPF_P5(t0, t1, t2, t3, t4) NPF_P4(t0, t1, t2, t3), t4 a4
#define NPF_P6(t0, t1, t2, t3, t4, t5) NPF_P5(t0, t1, t2, t3, t4), t5 a5
#define NPF_P7(t0, t1, t2, t3, t4, t5, t6) NPF_P6(t0, t1, t2, t3, t4, t5), t6 a6
#define NPF_P8(t0, t1, t2, t3, t4, t5, t6, t7) NPF_P7(t0, t1, t2, t3, t4, t5, t6), t7 a7
#define NPF_P9(t0, t1, t2, t3, t4, t5, t6, t7, t8) NPF_P8(t0, t1, t2, t3, t4, t5, t6, t7), t8 a8
#define NPF_P10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9) NPF_P9(t0, t1, t2, t3, t4, t5, t6, t7, t8), t9 a9
#define NPF_P11(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) \
  NPF_P10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9), t10 a10
#define NPF_P12(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) \
  NPF_P11(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), t11 a11
#define NPF_A1(t0) a0
#define NPF_A2(t0, t1) NPF_A1(t0), a1
#define NPF_A3(t0, t1, t2) NPF_A2(t0, t1), a2
#define NPF_A4(t0, t1, t2, t3) NPF_A3(t0, t1, t2), a3
#define NPF_A5(t0, t1, t2, t3, t4) NPF_A4(t0, t1, t2, t3), a4
#define NPF_A6(t0, t1, t2, t3, t4, t5) NPF_A5(t0, t1, t2, t3, t4), a5
#define NPF_A7(t0, t1, t2, t3, t4, t5, t6) NPF_A6(t0, t1, t2, t3, t4, t5), a6
#define NPF_A8(t0, t1, t2, t3, t4, t5, t6, t7) NPF_A7(t0, t1, t2, t3, t4, t5, t6), a7
#define NPF_A9(t0, t1, t2, t3, t4, t5, t6, t7, t8) NPF_A8(t0, t1, t2, t3, t4, t5, t6, t7), a8
#define NPF_A10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9) NPF_A9(t0, t1, t2, t3, t4, t5, t6, t7, t8), a9
#define NPF_A11(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) NPF_A10(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9), a10
#define NPF_A12(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) \
  NPF_A11(t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), a11
#define NPF_PARAMS(...) NPF_CAT(NPF_P, NPF_NARGS(__VA_ARGS__))(__VA_ARGS__)
#define NPF_ARGS(...) NPF_CAT(NPF_A, NPF_NARGS(__VA_ARGS__))(__VA_ARGS__)

#endif
