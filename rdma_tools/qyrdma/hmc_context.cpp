// The seven hardware-context readers: one handler over a table of objects,
// each object with its own field table. A field is (word >> shift) masked to
// its width; a field whose bits run past bit 63 continues in the next word.
#include "qyrdma.h"

#include "rdma_common.h"

#include <jrdma/jrdma.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// The number of 64-bit words the context buffer is read as; print_context decodes exactly this
// many, and fields_fit rejects any field that reaches this word index or beyond.
constexpr size_t kContextWords = JVQY_HMC_CONTEXT_BYTES / 8;

// How print_context renders a row; only kValue uses the object's value_format, and the other three
// use fixed formats of their own.
enum hmc_print : uint8_t {
	kValue,      // label and value in the object's format
	kLine,       // the label alone, a fixed line
	kSrqnValue,  // the RX queue-pair context's SRQ number, followed by " /"
	kComplValue, // the SRQ context's completion value, without "0x"
};

// One output row. The bits start at bit shift of word word and run for width bits; when shift +
// width exceeds 64, the high bits come from the low bits of word + 1. kLine rows use 0, 0, 0 and
// carry only a label. Rows print in table order.
struct hmc_field {
	const char *label;
	uint8_t word;
	uint8_t shift;
	uint8_t width;
	hmc_print print;
};

// Rows for kTxQpc in output order. LSN (word 0, shift 63, width 24) crosses a word boundary: it
// takes 1 bit from word 0 and 23 bits from word 1.
constexpr hmc_field kTxQpcFields[] = {
	{"txwindow_waddr[7:0]", 0, 0, 8, kValue},
	{"Retry_Count", 0, 8, 3, kValue},
	{"Cur_Retry_Count", 0, 11, 3, kValue},
	{"read_retry_flag", 0, 14, 1, kValue},
	{"tx_Last_Ack_PSN", 0, 15, 24, kValue},
	{"ACK_MSN", 0, 39, 24, kValue},
	{"LSN", 0, 63, 24, kValue},
	{"tx_Ack_Credits", 1, 23, 5, kValue},
	{"rnr_retry_flag", 1, 28, 1, kValue},
	{"rnr_retry_threshold", 1, 29, 5, kValue},
	{"rnr_retry_time", 1, 34, 32, kValue},
	{"wqe_offset", 2, 2, 32, kValue},
	{"fence flag", 2, 34, 2, kValue},
	{"cur_ord_cnt", 2, 36, 8, kValue},
	{"SSN", 2, 44, 24, kValue},
	{"first_packet_done_flag", 3, 4, 1, kValue},
	{"PSN MAX", 3, 5, 24, kValue},
	{"PSN_Next", 3, 29, 24, kValue},
	{"HW_SQ_Tail", 3, 53, 18, kValue},
	{"last_packet_time", 4, 7, 32, kValue},
	{"incast_fragment_cnt", 4, 39, 18, kValue},
	{"local_ack_timeout", 4, 57, 5, kValue},
	{"retry_flag", 4, 62, 1, kValue},
	{"HW_SQ_Tail_una", 5, 0, 16, kValue},
	{"last_ack_wqe_offset", 5, 16, 31, kValue},
	{"err_flag", 5, 47, 1, kValue},
	{"ack_err_flag", 5, 48, 1, kValue},
	{"in_flight", 5, 49, 10, kValue},
	{"rdwqe_pyld_length", 5, 59, 32, kValue},
	{"package_err_flag", 6, 27, 1, kValue},
	{"txwindow_waddr[9:8]", 6, 28, 2, kValue},
	{"txwindow_raddr", 6, 30, 10, kValue},
	{"rd_msg_loss_err_flag", 6, 40, 1, kValue},
	{"pktchk_rd_msg_loss_err_cnt", 6, 41, 2, kValue},
	{"recv_rd_msg_loss_err_cnt", 6, 43, 2, kValue},
	{"recv_rd_msg_loss_err_flag", 6, 45, 1, kValue},
	{"recv_err_flag", 6, 46, 2, kValue},
	{"recv_read_flag", 6, 48, 1, kValue},
	{"retry_cqe_sq_opcode", 7, 0, 6, kValue},
	{"Service_Type", 8, 0, 3, kValue},
	{"SQ_Virtually_Mapped", 8, 3, 1, kValue},
	{"SQ_Leaf_PBL_Size", 8, 4, 2, kValue},
	{"is_QP1", 8, 6, 1, kValue},
	{"IPv4", 8, 7, 1, kValue},
	{"FastRegisterEnable", 8, 8, 1, kValue},
	{"BindEnable", 8, 9, 1, kValue},
	{"Insert_VLAN_Tag", 8, 10, 1, kValue},
	{"VLAN_Tag", 8, 11, 16, kValue},
	{"PD_Index", 8, 27, 24, kValue},
	{"rev_l_key_en", 8, 51, 1, kValue},
	{"ECN_enable", 8, 63, 1, kValue},
	{"SQ_Address", 9, 0, 64, kValue},
	{"Dest_IP_Address_lo", 10, 0, 64, kValue},
	{"Dest_IP_Address_hi", 11, 0, 64, kValue},
	{"Source_Port_Number", 12, 0, 16, kValue},
	{"Dest_Port_Number", 12, 16, 16, kValue},
	{"Flow_Label", 12, 32, 20, kValue},
	{"Hop_Limit_or_TTL", 12, 52, 8, kValue},
	{"ROCE_Tver", 12, 60, 4, kValue},
	{"Q_Key", 13, 0, 32, kValue},
	{"Dest_QPN", 13, 32, 24, kValue},
	{"ORD_Size", 13, 56, 8, kValue},
	{"P_Key", 14, 0, 16, kValue},
	{"Dest_MAC", 14, 16, 48, kValue},
	{"QP_Completion_Context", 15, 0, 64, kValue},
	{"S_IP_low", 16, 0, 64, kValue},
	{"S_IP_high", 17, 0, 64, kValue},
	{"Src_MAC", 18, 0, 48, kValue},
	{"PMTU", 18, 48, 3, kValue},
	{"ack_timeout", 18, 51, 5, kValue},
	{"Log_SQ_Size", 18, 56, 4, kValue},
	{"TxCmpQueueNum", 19, 0, 21, kValue},
	{"NVME_OF_QID", 19, 21, 10, kValue},
	{"Is_NVME_OF_Target", 19, 31, 1, kValue},
	{"Is_NVME_OF_IOQ", 19, 32, 1, kValue},
	{"GQP_id", 19, 33, 11, kValue},
	{"DCQCN_enable", 19, 49, 1, kValue},
	{"queue_Tc", 19, 50, 3, kValue},
	{"QPN", 20, 0, 20, kValue},
	{"rtt_first_index", 20, 22, 14, kValue},
	{"rtt_last_index", 20, 36, 14, kValue},
	{"Traffic_Class_or_TOS", 20, 50, 8, kValue},
	{"VHCA_ID", 20, 58, 10, kValue},
	{"8k_index", 21, 4, 13, kValue},
	{"RDMA_State", 21, 17, 3, kValue},
	{"debug_set", 21, 20, 10, kValue},
	{"qp_link_in", 21, 30, 1, kValue},
	{"128k_index", 21, 31, 17, kValue},
};

// Rows for kRxQpc. The srqn row, the kLine row after it and rq_address print three lines over word
// 12: its low 19 bits followed by " /", a label, then the whole word.
constexpr hmc_field kRxQpcFields[] = {
	{"Wr_Dma_Len", 0, 0, 32, kValue},
	{"Wr_R_Key", 0, 32, 24, kValue},
	{"Last_Opcode", 0, 56, 8, kValue},
	{"Wr_Virt_Addr/Q_Key", 1, 0, 64, kValue},
	{"send_psn", 2, 0, 24, kValue},
	{"HW_RQ_Tail/Rnr_Wqe_Index", 2, 24, 16, kValue},
	{"E_PSN/Rnr_Nak_Psn", 2, 40, 24, kValue},
	{"HW_RQ_Tail_credit[14:14]", 3, 0, 1, kValue},
	{"nof_check_state", 3, 1, 1, kValue},
	{"qp_check_state", 3, 2, 1, kValue},
	{"R_MSN", 3, 3, 24, kValue},
	{"ack_nack_flag", 3, 27, 1, kValue},
	{"HW_RQ_Tail_credit[15:15]", 3, 28, 1, kValue},
	{"nak_syn", 3, 29, 8, kValue},
	{"ird_tx_num0/ird_tx_num1", 3, 37, 9, kValue},
	{"ird_rx_num0/ird_rx_num1", 3, 46, 9, kValue},
	{"cnp_pending", 3, 55, 1, kValue},
	{"is_in_list", 3, 56, 1, kValue},
	{"mr_hit_flag", 3, 57, 1, kValue},
	{"ack_nak_rsv", 3, 58, 5, kValue},
	{"Rnr_Nak_Signal", 3, 63, 1, kValue},
	{"SW_RQ_Tail", 4, 0, 16, kValue},
	{"psn_seq_error_signal", 4, 21, 1, kValue},
	{"prifield_check_error_signal", 4, 22, 1, kValue},
	{"read_tail[0:0]", 4, 23, 1, kValue},
	{"tx_send_length", 4, 24, 40, kValue},
	{"read_tail[8:1]", 5, 0, 8, kValue},
	{"last_read_psn", 5, 8, 24, kValue},
	{"ird_send_offset", 5, 32, 24, kValue},
	{"HW_RQ_Tail_credit[13:6]", 5, 56, 8, kValue},
	{"Comm Esta sig", 6, 0, 1, kValue},
	{"rtt", 6, 1, 16, kValue},
	{"cq_overflow", 6, 17, 1, kValue},
	{"rq:sec_index[27:12] /", 0, 0, 0, kLine},
	{"srq:wqe_index[15:0]", 6, 18, 16, kValue},
	{"last_expected_sent_read_psn", 6, 34, 24, kValue},
	{"HW_RQ_Tail_credit[5:0]", 6, 58, 6, kValue},
	{"rq:sec_index[11:0]+first index[63:12] /", 0, 0, 0, kLine},
	{"srq:wqe_addr", 7, 0, 64, kValue},
	{"S_IP_low", 8, 0, 64, kValue},
	{"Src_MAC[47:32]", 9, 0, 16, kValue},
	{"Dest_MAC", 9, 16, 48, kValue},
	{"Is_NVME_OF_IOQ", 10, 0, 1, kValue},
	{"Insert_VLAN_Tag", 10, 1, 1, kValue},
	{"PMTU", 10, 2, 3, kValue},
	{"Service_Type", 10, 5, 3, kValue},
	{"IPv4", 10, 8, 1, kValue},
	{"PD_Index", 10, 9, 20, kValue},
	{"RDMA_State", 10, 29, 3, kValue},
	{"Src_MAC[31:0]", 10, 32, 32, kValue},
	{"Dest_QPN[23:12]", 11, 0, 12, kValue},
	{"Flow_Label", 11, 12, 20, kValue},
	{"Hop_Limit_or_TTL", 11, 32, 8, kValue},
	{"Traffic_Class_or_TOS", 11, 40, 8, kValue},
	{"VLAN_Tag", 11, 48, 16, kValue},
	{"srqn[18:0]", 12, 0, 19, kSrqnValue},
	{"is_nvme_of_target[10:10]+nvme_of_qid[9:0] /", 0, 0, 0, kLine},
	{"rq_address[63:0]", 12, 0, 64, kValue},
	{"db_address", 13, 0, 64, kValue},
	{"header length", 14, 0, 10, kValue},
	{"P_Key", 14, 32, 16, kValue},
	{"Source_Port_Number", 14, 48, 16, kValue},
	{"wqe_sign_enbale", 15, 1, 1, kValue},
	{"RQ_Virtually_Mapped", 15, 2, 1, kValue},
	{"IRD_Size", 15, 3, 4, kValue},
	{"Log_RQ_Size", 15, 7, 4, kValue},
	{"Rse_Enable", 15, 11, 1, kValue},
	{"Rwr_Enable", 15, 12, 1, kValue},
	{"Rre_Enable", 15, 13, 1, kValue},
	{"Log_RQ_WQE_Size", 15, 14, 3, kValue},
	{"rq_type", 15, 17, 1, kValue},
	{"RxCmpQueueNum", 15, 18, 21, kValue},
	{"Dest_QPN[11:0]", 15, 39, 12, kValue},
	{"RQ_Leaf_PBL_Size", 15, 51, 2, kValue},
	{"rsv_lkey_enable", 15, 53, 1, kValue},
	{"t_ver", 15, 54, 4, kValue},
	{"RQ_Rnr_Nak_Timer", 15, 58, 5, kValue},
	{"rx_Ack_Credits", 15, 63, 1, kValue},
	{"global_qp_num", 16, 0, 11, kValue},
	{"8k_qp_index", 16, 11, 13, kValue},
	{"debug_set", 16, 40, 10, kValue},
	{"vHCA", 16, 50, 10, kValue},
	{"queue_tc", 16, 59, 4, kValue},
	{"cq_context", 17, 0, 64, kValue},
	{"Dest_IP_Address_hi", 18, 0, 64, kValue},
	{"Dest_IP_Address_lo", 19, 0, 64, kValue},
	{"S_IP_high", 20, 0, 64, kValue},
};

// Rows for kCqc. CQ_Context_Value has width 63, so bit 63 of word 5 is masked off;
// Doorbell_Shadow_Addr keeps only the low 58 bits of word 1.
constexpr hmc_field kCqcFields[] = {
	{"scqe_break_moderation_en", 0, 6, 1, kValue},
	{"cq_period", 0, 7, 11, kValue},
	{"cq_max", 0, 18, 16, kValue},
	{"vHCA", 0, 34, 10, kValue},
	{"cqc_debug_set", 0, 44, 10, kValue},
	{"CQ_OVERFLOW_CHECK_En", 0, 54, 1, kValue},
	{"Leaf_PBL_Size", 0, 55, 2, kValue},
	{"cq_pble_axi_error_locked_flag", 0, 57, 1, kValue},
	{"cqe_size", 0, 58, 1, kValue},
	{"cq_overflow_locked_flag", 0, 59, 1, kValue},
	{"CQ_State", 0, 60, 4, kValue},
	{"Doorbell_Shadow_Addr", 1, 0, 58, kValue},
	{"CQ_Shadow_Read_Threshold", 2, 0, 16, kValue},
	{"log_CQE_NUM", 2, 24, 5, kValue},
	{"is_in_list_cnt", 2, 33, 13, kValue},
	{"cq_st", 2, 46, 2, kValue},
	{"CEQ_ID", 2, 48, 12, kValue},
	{"arm_valid", 3, 4, 1, kValue},
	{"hw_arm_next", 3, 5, 1, kValue},
	{"hw_arm_seq_num", 3, 6, 2, kValue},
	{"hw_cq_select", 3, 12, 6, kValue},
	{"hw_cq_tail", 3, 18, 23, kValue},
	{"hw_cq_head", 3, 41, 23, kValue},
	{"CQ_Address", 4, 0, 56, kValue},
	{"CQ_Context_Value", 5, 0, 63, kValue},
	{"Leaf_PBLE", 6, 0, 28, kValue},
	{"cqe_next_cnt", 6, 28, 16, kValue},
	{"cqe_se_cnt", 6, 44, 16, kValue},
	{"Root_PBLE", 7, 0, 52, kValue},
};

// Rows for kCeqc. ceq_period is split: bits [2:0] come from word 0 and bits [9:3] from the top
// seven bits of word 1, and they print as two separate values.
constexpr hmc_field kCeqcFields[] = {
	{"ceq_period[2:0]", 0, 0, 3, kValue},
	{"vHCA", 0, 3, 10, kValue},
	{"INT_num", 0, 13, 18, kValue},
	{"INT_type", 0, 31, 1, kValue},
	{"CEQE_Head", 0, 32, 21, kValue},
	{"CEQE_Valid", 0, 53, 1, kValue},
	{"Leaf_PBL_Size", 0, 54, 2, kValue},
	{"CEQ_size", 0, 56, 2, kValue},
	{"log_CEQ_num", 0, 58, 5, kValue},
	{"CEQ_State", 0, 63, 1, kValue},
	{"CEQ_Address", 1, 0, 57, kValue},
	{"ceq_period[9:3]", 1, 57, 7, kValue},
	{"ceq_max_cnt", 2, 0, 16, kValue},
	{"ceq_axi_rsp_err_flag", 2, 16, 1, kValue},
};

// Rows for kAeqc; every field lies in words 0 and 1.
constexpr hmc_field kAeqcFields[] = {
	{"Intr_ID", 0, 0, 12, kValue},
	{"AEQ_Head", 0, 13, 22, kValue},
	{"Leaf_PBL_Size", 0, 35, 2, kValue},
	{"Virtually_Mapped", 0, 37, 1, kValue},
	{"AEQ_Size", 0, 38, 22, kValue},
	{"AEQ_State", 0, 60, 4, kValue},
	{"AEQ_Address", 1, 0, 64, kValue},
};

// Rows for kSrqc. They read words 0 to 7, and words 1, 2, 3, 5 and 6 are printed whole.
constexpr hmc_field kSrqcFields[] = {
	{"Sw Wqe cnt", 0, 0, 16, kValue},
	{"list virtually mapped", 0, 21, 1, kValue},
	{"list leaf pbl size", 0, 22, 2, kValue},
	{"log srq stride", 0, 24, 3, kValue},
	{"srq axi err sig", 0, 27, 1, kValue},
	{"srq virtually mapped", 0, 29, 1, kValue},
	{"cont srq", 0, 30, 1, kValue},
	{"pd index", 0, 32, 20, kValue},
	{"log srq size", 0, 56, 4, kValue},
	{"leaf pbl size", 0, 60, 2, kValue},
	{"state", 0, 62, 2, kValue},
	{"srq address", 1, 0, 64, kValue},
	{"srq list address", 2, 0, 64, kValue},
	{"dbr address", 3, 0, 64, kValue},
	{"hw wqe cnt", 4, 0, 16, kValue},
	{"limit water mark", 4, 16, 16, kValue},
	{"debug set", 4, 32, 10, kValue},
	{"valid wqe index point", 4, 42, 2, kValue},
	{"compl context value", 5, 0, 64, kComplValue},
	{"srq wqe index", 6, 0, 64, kValue},
	{"srq1 first pble index", 7, 0, 52, kValue},
};

// Rows for kMrte. QP_ID is split: bits [19:18] sit in word 1 above the 52-bit index, and bits
// [17:0] at the top of word 2. They print as two rows.
constexpr hmc_field kMrteFields[] = {
	{"R_key", 0, 0, 8, kValue},
	{"L_key", 0, 8, 8, kValue},
	{"PD_Index", 0, 16, 20, kValue},
	{"Leaf_PBL_Size", 0, 46, 2, kValue},
	{"Host_Page_Size", 0, 48, 5, kValue},
	{"Access_Rights", 0, 53, 5, kValue},
	{"VA_ZeroBased", 0, 58, 1, kValue},
	{"Memory_Window_Type", 0, 59, 1, kValue},
	{"Shared_Memory", 0, 60, 1, kValue},
	{"Memory_Region", 0, 61, 1, kValue},
	{"MRTE_State", 0, 62, 2, kValue},
	{"First_PBL_Index/Physical_Buffer_Address[63:12]", 1, 0, 52, kValue},
	{"QP_ID[19:18]", 1, 52, 2, kValue},
	{"STag_Length", 2, 0, 46, kValue},
	{"QP_ID[17:0]", 2, 46, 18, kValue},
	{"VA_or_Offset", 3, 0, 64, kValue},
	{"Parent_STag_Index", 4, 0, 24, kValue},
	{"Mw_num", 4, 24, 24, kValue},
	{"Mr_invalid_en", 4, 48, 1, kValue},
	{"Fast_Register_Memory_Region_en", 4, 49, 1, kValue},
};

// Every field must lie inside the 184-byte context, the second word of a
// two-word field included.
template <size_t N>
consteval bool fields_fit(const hmc_field (&fields)[N])
{
	for (const hmc_field &f : fields) {
		// kLine rows carry no bits, and their zero width would otherwise fail the test below.
		if (f.print == kLine)
			continue;
		// Index of the last word the field touches. Width is at most 64 and shift at most 63, so a
		// field spans at most two words. Example: LSN (0, 63, 24) gives 63 + 24 = 87 > 64, so last
		// is 1.
		const size_t last = f.word + (f.shift + f.width > 64 ? 1u : 0u);
		if (f.width == 0 || f.width > 64 || f.shift > 63 || last >= kContextWords)
			return false;
	}
	return true;
}
// A row outside the context stops the build, so field_value does no bounds check at run time.
static_assert(fields_fit(kTxQpcFields) && fields_fit(kRxQpcFields) && fields_fit(kCqcFields) &&
	      fields_fit(kCeqcFields) && fields_fit(kAeqcFields) && fields_fit(kSrqcFields) &&
	      fields_fit(kMrteFields));

// Everything one read command needs. words is the exact argc it accepts, and type is sent as the
// query's type. usage is a printf format that takes argv[0]. value_format takes the label and then
// the value for kValue rows. With id_error set, argv[3] supplies the id.
struct hmc_object {
	int words;
	uint32_t type;
	const char *usage;
	const char *id_error; // nullptr: the object takes no id
	const char *header;
	const char *value_format;
	std::span<const hmc_field> fields;
};

// kTxQpc and kRxQpc print kValue rows as label:0x... with no space; the other five objects put a
// space after the colon.
const hmc_object kTxQpc{4, 2, "Usage: %s tx_read_qpc <devname> [qpn]\n", "ERROR - qp_id error\n",
			"******TX QPC Part******", "%s:0x%llx\n", kTxQpcFields};
const hmc_object kRxQpc{4, 1, "Usage: %s rx_read_qpc <devname> [qpn]\n", "ERROR - qp_id error\n",
			"******RX QPC Part******", "%s:0x%llx\n", kRxQpcFields};
const hmc_object kCqc{4, 3, "Usage: %s read_cqc <devname> [cqn]\n", "ERROR - cq_id error\n",
		      "******CQC Part******", "%s: 0x%llx\n", kCqcFields};
const hmc_object kCeqc{4, 4, "Usage: %s read_ceqc <devname> [ceqn]\n", "ERROR - ceq_id error\n",
		       "******CEQC Part******", "%s: 0x%llx\n", kCeqcFields};
// kAeqc expects three arguments and has no id_error, so query_context sends id 0.
const hmc_object kAeqc{3, 5, "Usage: %s read_aeqc <devname>\n", nullptr, "******AEQC Part******",
		       "%s: 0x%llx\n", kAeqcFields};
const hmc_object kSrqc{4, 6, "Usage: %s rx_read_srqc <devname> [srqn]\n", "ERROR - srq_id error\n",
		       "******SRQC Part******", "%s: 0x%llx\n", kSrqcFields};
const hmc_object kMrte{4, 7, "Usage: %s read_mrte <devname> [stag]\n", "ERROR - mr_id error\n",
		       "******MRTE Part******", "%s: 0x%llx\n", kMrteFields};

// Shifts the field's word right by shift, ORs in the next word shifted left by 64 - shift when the
// field runs past bit 63, then keeps the low width bits. Example: LSN takes bit 63 of word 0 as
// its bit 0 and bits 22:0 of word 1 as its bits 23:1.
uint64_t field_value(const uint64_t *words, const hmc_field &f)
{
	uint64_t v = words[f.word] >> f.shift;
	if (f.shift + f.width > 64)
		v |= words[f.word + 1] << (64 - f.shift);
	// A 64-bit width is returned unmasked, because shifting 1 left by 64 is undefined in C++;
	// width 0 masks to 0.
	return f.width == 64 ? v : v & ((uint64_t{1} << f.width) - 1);
}

// Decodes the buffer into words once, prints the header, then prints every row in table order; buf
// must hold at least kContextWords * 8 bytes.
void print_context(const hmc_object &obj, const uint8_t *buf)
{
	uint64_t words[kContextWords];
	// Each 8-byte group of buf becomes one word through rdma::le64, so word i starts at byte 8 *
	// i.
	for (size_t i = 0; i < kContextWords; ++i)
		words[i] = rdma::le64(buf + 8 * i);
	std::printf("%s\n", obj.header);
	for (const hmc_field &f : obj.fields) {
		// Computed for every row; for a kLine row it reads word 0, masks to 0 and is not printed.
		const auto v = static_cast<unsigned long long>(field_value(words, f));
		switch (f.print) {
		case kLine:
			std::printf("%s\n", f.label);
			break;
		case kSrqnValue:
			// Uses a fixed format whatever the object's value_format, ending in " /" before the
			// line break.
			std::printf("%s:0x%llx /\n", f.label, v);
			break;
		case kComplValue:
			std::printf("%s:\t %llx\n", f.label, v);
			break;
		case kValue:
			std::printf(obj.value_format, f.label, v);
			break;
		}
	}
}

// Checks the argument count, then opens the device named by argv[2]. Inside that it reads the id,
// queries the context into a zeroed buffer and prints it. The result is the work's result unless
// opening or closing the device fails.
int query_context(rdma_cmd_ctx *ctx, const hmc_object &obj)
{
	// The count must match exactly: one argument more or fewer prints the usage, and the device is
	// never opened.
	if (ctx->argc != obj.words) {
		std::printf(obj.usage, ctx->argv[0]);
		return RDMA_RESULT_BAD_COMMAND;
	}
	return rdma_open_device_by_name(ctx, [&](ibv_context *dev) {
		uint32_t id = 0;
		if (obj.id_error != nullptr) {
			// Only objects with an id read argv[3]; each of them has words 4, so the count check
			// guarantees argv[3] exists.
			id = static_cast<uint32_t>(rdma::parse_auto_base(ctx->argv[3]));
			// An id that parses to zero is rejected with the object's own message before any query
			// is sent.
			if (id == 0) {
				std::fputs(obj.id_error, stderr);
				return static_cast<int>(RDMA_RESULT_BAD_COMMAND);
			}
		}
		// Zero-initialized, so every member but type and id is zero.
		jvqy_hmc_query_req req{};
		req.type = obj.type;
		req.id = id;
		uint8_t buf[JVQY_HMC_CONTEXT_BYTES] = {};
		const int ret = jvqy_rdma_hmc_query(dev, &req, buf);
		if (ret != 0)
			return ret; // a partial context is never shown
		print_context(obj, buf);
		return 0;
	});
}

} // namespace

// Each command runs query_context with its own object descriptor; argument checks, device handling
// and printing are shared.
int cmd_query_rdma_tx_qpc(rdma_cmd_ctx *ctx) { return query_context(ctx, kTxQpc); }
int cmd_query_rdma_rx_qpc(rdma_cmd_ctx *ctx) { return query_context(ctx, kRxQpc); }
int cmd_query_rdma_cqc(rdma_cmd_ctx *ctx) { return query_context(ctx, kCqc); }
int cmd_query_rdma_ceqc(rdma_cmd_ctx *ctx) { return query_context(ctx, kCeqc); }
int cmd_query_rdma_aeqc(rdma_cmd_ctx *ctx) { return query_context(ctx, kAeqc); }
int cmd_query_rdma_rx_srqc(rdma_cmd_ctx *ctx) { return query_context(ctx, kSrqc); }
int cmd_query_rdma_mrte(rdma_cmd_ctx *ctx) { return query_context(ctx, kMrte); }
