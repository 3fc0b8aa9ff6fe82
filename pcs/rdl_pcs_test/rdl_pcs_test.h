// The PCS quad's test block: packet and pattern generator, checker counters.
#pragma once

#include "rdl_pcs_crm.h"

extern "C" {

// The lane offset is kept to its low two bits and written with the enable by a locked
// read-modify-write.
int32_t RdlPcsSetTestMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udEnable, uint32_t udLaneOffId);
int32_t RdlPcsSetTestCpriMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udMode);
// uddData keeps its low 46 bits. A udPktNum equal to 0x20000 sets no packet count.
int32_t RdlPcsSetTestPktDataMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint64_t uddData,
                                 uint32_t udPktNum, uint32_t udDataMode);
int32_t RdlPcsSetTestEthPara(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t uddPara1, uint64_t uddPara2,
                             uint32_t udCode);
int32_t RdlPcsSetTestTxRxPktGen(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxStart, uint32_t udRxCtrl,
                                uint32_t udStop);
// udLBL must be 1518 to 1600; otherwise the call returns -1 and writes nothing.
int32_t RdlPcsSetTestRxMaxLen(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLBL);
// Type 0 to 2 picks whether udSqrPeriod or udInitPrbs is written, and udSqrPeriod must be 4 to 11
// for every type.
int32_t RdlPcsSetTestPatternType(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLow, uint32_t udTestPtnType,
                                 uint32_t udInitPrbs, uint32_t udSqrPeriod);
int32_t RdlPcsSetRemoteEfifoThreshold(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udFirst,
                                      uint32_t udSecond, uint32_t udThird);
// Getters return -1 on a null pointer without reading. The 64-bit counts join the low register
// with the masked high register.
int32_t RdlPcsGetTestTxPktGenDone(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudDone);
int32_t RdlPcsGetTestRxTotalPktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
// udDir 0 is transmit, and any other value is receive.
int32_t RdlPcsGetTestTxOrRxGoodPktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udDir,
                                      uint64_t *puddCount);
int32_t RdlPcsGetTestRxErrPktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
int32_t RdlPcsGetTestTxOrRxTotalByte(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udDir,
                                     uint64_t *puddCount);
int32_t RdlPcsGetTestRxGoodByte(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
int32_t RdlPcsGetTestRxLess64bytePktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
int32_t RdlPcsGetTestRxNormalbytePktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
int32_t RdlPcsGetTestRxAbovebytePktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount);
int32_t RdlPcsGetTestRxErr8b10b(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudFlag);
int32_t RdlPcsGetTestPtnPrbs31CheckErrCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudCount);
// Zeroes both registers of every 64-bit counter, but not the PRBS31 error count.
int32_t RdlPcsTestCntClear(uint64_t uddBaseVirAddr, uint32_t udEcpcsId);

}
