// Device layer: per-device settings in 16 slots and the operation mutexes.
#include <array>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "core_state.h"

// A lock that the stand-in itself can take back from whoever holds it: a
// module path that leaks it must not leave the next test waiting forever.
// Taken and released with one atomic step when nobody waits; mu and freed
// only park the threads that wait (waiters counts them).
struct plix_comm_mutex {
  std::mutex mu;  // never held across a caller
  std::condition_variable freed;
  std::atomic<bool> held{false};
  std::atomic<std::thread::id> owner{};
  std::atomic<u32> waiters{0};
  bool try_take() {
    bool expected = false;
    return held.compare_exchange_strong(expected, true);
  }
};

namespace npsdk::detail {
namespace {

// Row by device slot, column by mutex type.
using Mutexes = std::array<std::array<plix_comm_mutex, NPSDK_OPR_MUTEX_TYPES>, NPSDK_DEV_SLOTS>;

Mutexes &mutexes() {
  static Mutexes m;
  return m;
}

struct MutexFault {
  u64 remaining = 0;
  u32 code = 0;
};

struct DevState {
  std::array<std::atomic<u32>, NPSDK_DEV_SLOTS> dev_type{};
  std::array<std::atomic<u32>, NPSDK_DEV_SLOTS> init_flag{};
  std::array<std::atomic<DPP_DEV_PCIE_READ_FUN>, NPSDK_DEV_SLOTS> pcie{};
  std::mutex fault_mu;
  std::array<MutexFault, 3> faults{};
  std::array<MutexFault, 2> flag_faults{};  // by InitFlagOp
  std::atomic<u32> faults_armed{0};          // set once any fault was armed
  DPP_DEV_MGR_T mgr{NPSDK_DEFAULT_DEV_NUM, 1};
  DevState() {
    for (auto &t : dev_type) t = NPSDK_DEFAULT_DEV_TYPE;
  }
};

DevState &dev_state() {
  static DevState s;
  return s;
}

// A pending fault that this call completes, else 0. Every locked operation
// passes here, so nothing is locked while no fault is armed.
u32 take_fault(MutexFault &f) {
  if (dev_state().faults_armed.load(std::memory_order_acquire) == 0) return 0;
  std::lock_guard lk(dev_state().fault_mu);
  if (f.remaining == 0) return 0;
  return --f.remaining == 0 ? f.code : 0;
}
u32 take_mutex_fault(MutexOp op) { return take_fault(dev_state().faults[static_cast<size_t>(op)]); }
u32 take_flag_fault(InitFlagOp op) { return take_fault(dev_state().flag_faults[static_cast<size_t>(op)]); }

}  // namespace

u64 held_mask(u32 dev) {
  u64 mask = 0;
  const auto &row = mutexes()[dev_slot(dev)];
  for (u32 t = 0; t < NPSDK_OPR_MUTEX_TYPES; ++t)
    if (row[t].held.load()) mask |= u64{1} << t;
  return mask;
}

void reset_dev() {
  DevState &s = dev_state();
  for (u32 d = 0; d < NPSDK_DEV_SLOTS; ++d) {
    s.dev_type[d] = NPSDK_DEFAULT_DEV_TYPE;
    s.init_flag[d] = 0;
    s.pcie[d] = nullptr;
  }
  {
    std::lock_guard lk(s.fault_mu);
    s.faults = {};
    s.flag_faults = {};
    s.faults_armed.store(0, std::memory_order_release);
    s.mgr = DPP_DEV_MGR_T{NPSDK_DEFAULT_DEV_NUM, 1};
  }
  for (auto &row : mutexes())
    for (plix_comm_mutex &m : row) {
      std::lock_guard lk(m.mu);
      m.held = false;
      m.owner = std::thread::id{};
      m.freed.notify_all();
    }
}

}  // namespace npsdk::detail

using namespace npsdk;
using namespace npsdk::detail;

extern "C" u32 dpp_dev_get_dev_type(u32 dev_id) { return dev_state().dev_type[dev_slot(dev_id)]; }

extern "C" u32 dpp_dev_number_get(void) { return dev_state().mgr.dev_num; }

extern "C" DPP_DEV_MGR_T *dpp_dev_mgr_get(void) { return &dev_state().mgr; }

extern "C" u32 dpp_dev_init_flag_get(u32 dev_id, u32 index, u32 *flag) {
  if (flag == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (index != 0) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  if (u32 rc = take_flag_fault(InitFlagOp::Get)) return rc;
  *flag = dev_state().init_flag[dev_slot(dev_id)];
  return 0;
}

extern "C" u32 dpp_dev_init_flag_set(u32 dev_id, u32 index, u32 flag) {
  if (index != 0) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  if (u32 rc = take_flag_fault(InitFlagOp::Set)) return rc;
  dev_state().init_flag[dev_slot(dev_id)] = flag;
  return 0;
}

extern "C" u32 dpp_dev_opr_mutex_get(u32 dev_id, u32 type, PLIX_COMM_MUTEX_T **mutex) {
  if (mutex == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (type >= NPSDK_OPR_MUTEX_TYPES) return DPP_ERR_DEV_MUTEX_TYPE;
  if (u32 rc = take_mutex_fault(MutexOp::Get)) return rc;
  *mutex = &mutexes()[dev_slot(dev_id)][type];
  return 0;
}

extern "C" DPP_DEV_PCIE_READ_FUN dpp_dev_get_pcie_read_fun(u32 dev_id) {
  return dev_state().pcie[dev_slot(dev_id)];
}

extern "C" u32 plix_comm_mutex_lock(PLIX_COMM_MUTEX_T *mutex) {
  if (mutex == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  if (u32 rc = take_mutex_fault(MutexOp::Lock)) return rc;
  if (!mutex->try_take()) {
    // Counted before the retry, so that a release either sees this waiter
    // and wakes it, or came first and the retry takes the mutex.
    std::unique_lock lk(mutex->mu);
    mutex->waiters.fetch_add(1);
    mutex->freed.wait(lk, [mutex] { return mutex->try_take(); });
    mutex->waiters.fetch_sub(1);
  }
  mutex->owner = std::this_thread::get_id();
  return 0;
}

extern "C" u32 plix_comm_mutex_unlock(PLIX_COMM_MUTEX_T *mutex) {
  if (mutex == nullptr) return PLIX_PAR_CHK_POINT_NULL;
  // Only the holder may release; anything else is a caller's fault, reported.
  if (!mutex->held || mutex->owner.load() != std::this_thread::get_id()) return PLIX_ERR_MUTEX_NOT_HELD;
  const u32 rc = take_mutex_fault(MutexOp::Unlock);
  mutex->owner = std::thread::id{};
  mutex->held = false;
  if (mutex->waiters.load() != 0) {
    std::lock_guard lk(mutex->mu);  // the waiter is inside wait() once this is free
    mutex->freed.notify_one();
  }
  return rc;
}

namespace npsdk {

void set_dev_type(u32 dev, u32 type) { dev_state().dev_type[dev_slot(dev)] = type; }
void set_dev_number(u32 number) { dev_state().mgr.dev_num = number; }
void set_dev_mgr_init(u32 is_init) { dev_state().mgr.is_init = is_init; }
void set_pcie_read_fun(u32 dev, DPP_DEV_PCIE_READ_FUN fun) { dev_state().pcie[dev_slot(dev)] = fun; }

bool mutex_held(u32 dev, u32 type) {
  return type < NPSDK_OPR_MUTEX_TYPES && mutexes()[dev_slot(dev)][type].held.load();
}

void fail_mutex(MutexOp op, u32 code, u64 k) {
  DevState &s = dev_state();
  std::lock_guard lk(s.fault_mu);
  s.faults[static_cast<size_t>(op)] = MutexFault{k, code};
  s.faults_armed.store(1, std::memory_order_release);
}

void fail_init_flag(InitFlagOp op, u32 code, u64 k) {
  DevState &s = dev_state();
  std::lock_guard lk(s.fault_mu);
  s.flag_faults[static_cast<size_t>(op)] = MutexFault{k, code};
  s.faults_armed.store(1, std::memory_order_release);
}

u32 init_flag(u32 dev) { return dev_state().init_flag[dev_slot(dev)]; }

}  // namespace npsdk
