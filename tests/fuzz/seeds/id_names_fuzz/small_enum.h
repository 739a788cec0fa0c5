// Seed for the id loader: mixes both comment styles with explicit numbering.
typedef enum {
  ID_A, /* 0 */
  ID_B = 5, // value
  ID_M0_END
} X;
