/* A card application's first use of the installed RAM checks: the
 * search-engine run and a DDR block check (which writes its rows through the
 * SE diagnostics' archive) over healthy memories pass. */
#include <stdio.h>

#include "dpp_ram_diag.h"

int main(void) {
  const u32 ram = diag_dpp_se_ram_check(0, 1, 0x5A5A5A5Au);
  const u32 ddr = diag_dpp_se_ddr_check(0, 0, 1, 1, 0);
  printf("diag_dpp_se_ram_check: 0x%x\ndiag_dpp_se_ddr_check: 0x%x\n", (unsigned)ram, (unsigned)ddr);
  return ram == 0 && ddr == 0 ? 0 : 1;
}
