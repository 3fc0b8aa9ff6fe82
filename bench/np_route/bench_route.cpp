// Route update rates of np_route (hardware images written through the SE
// models) against DPDK's software LPM tables on the same prefixes, in one run:
// rte_fib (DIR24_8 + RIB) for IPv4 and rte_lpm6 for IPv6. Prints insert and
// delete rates at 10k, 100k and 500k (IPv4), with the routes in one VPN and
// spread over four, memory per route and the ratios. After each load a
// sample of searches must agree between np_route's hardware walk, its trie
// and a reference LPM, and every route of the set must have loaded: else the
// run fails.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <rte_eal.h>
#include <rte_memory.h>
#include <rte_fib.h>
#include <rte_lpm6.h>
#include <rte_malloc.h>

#include "dpp_route.h"
#include "npsdk_sim.h"

namespace {


struct Prefix {
  u32 ip[4];
  u32 len;
};

// Internet-like IPv4 lengths: /24 60 %, /22-/23 20 %, /16-/21 17 %, /8-/15 3 %.
std::vector<Prefix> v4_set(size_t n, u64 seed) {
  std::mt19937_64 rng(seed);
  std::set<std::pair<u32, u32>> seen;
  std::vector<Prefix> out;
  while (out.size() < n) {
    const u32 r = static_cast<u32>(rng() % 100);
    const u32 len = r < 60 ? 24 : r < 80 ? 22 + static_cast<u32>(rng() % 2) : r < 97 ? 16 + static_cast<u32>(rng() % 6)
                                                                                    : 8 + static_cast<u32>(rng() % 8);
    const u32 ip = static_cast<u32>(rng()) & (0xFFFFFFFFu << (32 - len));
    if (seen.emplace(ip, len).second) out.push_back(Prefix{{ip, 0, 0, 0}, len});
  }
  return out;
}

// IPv6: /48 50 %, /32-/47 30 %, /49-/64 20 %, inside 2000::/3.
std::vector<Prefix> v6_set(size_t n, u64 seed) {
  std::mt19937_64 rng(seed);
  std::set<std::tuple<u32, u32, u32>> seen;
  std::vector<Prefix> out;
  while (out.size() < n) {
    const u32 r = static_cast<u32>(rng() % 100);
    const u32 len = r < 50 ? 48 : r < 80 ? 32 + static_cast<u32>(rng() % 16) : 49 + static_cast<u32>(rng() % 16);
    u32 w0 = 0x20000000u | (static_cast<u32>(rng()) & 0x1FFFFFFFu);
    u32 w1 = static_cast<u32>(rng());
    if (len < 64) w1 &= len <= 32 ? 0 : 0xFFFFFFFFu << (64 - len);
    if (len < 32) w0 &= 0xFFFFFFFFu << (32 - len);
    if (seen.emplace(w0, w1, len).second) out.push_back(Prefix{{w0, w1, 0, 0}, len});
  }
  return out;
}

// Resident memory of the process: the tables take whole huge-page blocks
// besides the heap, and a mapping's untouched slack costs nothing. Freed heap
// memory goes back first, so that what an earlier run left does not count.
size_t resident_bytes() {
  malloc_trim(0);
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return got == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Memory the route manager holds: the hardware models live in this process
// too, but they are the card's memory.
size_t route_manager_bytes() { return resident_bytes() - npsdk::lpm_model_bytes(0); }

struct Rates {
  double ins = 0, del = 0, bytes = 0;
  size_t held = 0, checked = 0;
};

bool g_failed = false;

// Longest-prefix match the plain way: one hash table per prefix length.
class RefLpm {
 public:
  using Key = std::array<u32, 5>;  // VPN, then the masked address
  static Key key(u32 vpn, const u32 *ip, u32 len) {
    Key k{vpn, 0, 0, 0, 0};
    for (u32 w = 0; w < 4; ++w) {
      const u32 keep = len <= w * 32 ? 0 : (len - w * 32 >= 32 ? 32 : len - w * 32);
      k[w + 1] = keep == 0 ? 0 : ip[w] & (0xFFFFFFFFu << (32 - keep));
    }
    return k;
  }
  void insert(u32 vpn, const u32 *ip, u32 len, u32 handle) { by_len_[len][key(vpn, ip, len)] = handle; }
  bool lookup(u32 vpn, const u32 *ip, u32 bits, u32 *handle) const {
    for (s32 len = static_cast<s32>(bits); len >= 0; --len) {
      const auto &t = by_len_[len];
      if (t.empty()) continue;
      const auto it = t.find(key(vpn, ip, static_cast<u32>(len)));
      if (it != t.end()) {
        *handle = it->second;
        return true;
      }
    }
    return false;
  }

 private:
  struct Hash {
    size_t operator()(const Key &k) const {
      u64 h = 0x9E3779B97F4A7C15ull;
      for (u32 v : k) h = (h ^ v) * 0x100000001B3ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  std::array<std::unordered_map<Key, u32, Hash>, 129> by_len_;
};

// Searches sampled after a load: addresses inside random routes of the set
// (random host bits) and wholly random ones. The hardware walk (search mode
// 1), the trie (the debug search) and the reference must give the same
// answer; a disagreement is printed and fails the run.
size_t check_searches(DPP_SE_CFG_T *se, u32 fun, bool v6, const std::vector<Prefix> &set, size_t held, u32 vpns,
                      const RefLpm &ref, const char *what) {
  constexpr size_t kSamples = 12000;
  std::mt19937_64 rng(77);
  size_t checked = 0, bad = 0;
  for (size_t s = 0; s < kSamples && held; ++s) {
    u32 ip[4] = {static_cast<u32>(rng()), static_cast<u32>(rng()), static_cast<u32>(rng()), static_cast<u32>(rng())};
    u32 vpn = static_cast<u32>(rng() % vpns);
    if (s % 4 != 3) {  // inside a route of the set
      const size_t i = static_cast<size_t>(rng() % held);
      vpn = static_cast<u32>(i % vpns);
      const Prefix &p = set[i];
      for (u32 w = 0; w < 4; ++w) {
        const u32 keep = p.len <= w * 32 ? 0 : (p.len - w * 32 >= 32 ? 32 : p.len - w * 32);
        const u32 mask = keep == 0 ? 0 : 0xFFFFFFFFu << (32 - keep);
        ip[w] = (p.ip[w] & mask) | (ip[w] & ~mask);
      }
    }
    if (!v6) ip[1] = ip[2] = ip[3] = 0;
    u32 want = 0;
    const bool hit = ref.lookup(vpn, ip, v6 ? 128 : 32, &want);
    u32 rc[2] = {}, got[2] = {};
    for (u32 m = 0; m < 2; ++m) {
      if (v6) {
        DPP_ROUTE_KEY_V6_T k{vpn, 128, {ip[0], ip[1], ip[2], ip[3]}, 0, nullptr};
        rc[m] = m == 0 ? dpp_route_search(se, fun, &k, 1) : dpp_route_search_dbg(se, fun, &k, 1);
        got[m] = k.handle;
      } else {
        DPP_ROUTE_KEY_V4_T k{vpn, 32, ip[0], 0, nullptr};
        rc[m] = m == 0 ? dpp_route_search(se, fun, &k, 1) : dpp_route_search_dbg(se, fun, &k, 1);
        got[m] = k.handle;
      }
    }
    ++checked;
    const bool ok = hit ? (rc[0] == 0 && rc[1] == 0 && got[0] == want && got[1] == want)
                        : (rc[0] == DPP_ROUTE_RC_NOT_FOUND && rc[1] == DPP_ROUTE_RC_NOT_FOUND);
    if (!ok && bad++ < 5)
      std::fprintf(stderr, "%s: vpn %u %08x:%08x:%08x:%08x: walk 0x%x/%x trie 0x%x/%x reference %s%x\n", what, vpn, ip[0],
                   ip[1], ip[2], ip[3], rc[0], got[0], rc[1], got[1], hit ? "" : "none ", want);
  }
  std::printf("%s: %zu sampled searches, %zu disagree (hardware walk, trie, reference)\n", what, checked, bad);
  if (bad) g_failed = true;
  return checked;
}

// Bytes DPDK's heap has handed out (what the peers reserve when they are
// created and what they take later).
size_t dpdk_heap_bytes() {
  size_t total = 0;
  for (int sock = 0; sock < RTE_MAX_NUMA_NODES; ++sock) {
    rte_malloc_socket_stats st{};
    if (rte_malloc_get_socket_stats(sock, &st) == 0) total += st.heap_allocsz_bytes;
  }
  return total;
}

std::map<std::string, Rates> g_results;

// Thread CPU time: the build machine is shared, so wall time would measure the
// other jobs as much as the tables.
struct CpuClock {
  using duration = std::chrono::nanoseconds;
  static duration now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }
};

double mps(size_t n, CpuClock::duration d) {
  return static_cast<double>(n) / std::chrono::duration<double>(d).count() / 1e6;
}

// One np_route device with both families in DDR mode on the whole resource
// pool; route i goes into VPN i % vpns. Memory counts from before the
// instance is made, so that what it reserves up front is in.
Rates run_dpp(bool v6, const std::vector<Prefix> &set, u32 vpns) {
  npsdk::reset();
  auto se = std::make_unique<DPP_SE_CFG_T>();
  dpp_se_cfg_init(se.get(), 0);
  std::vector<u32> shared;
  for (u32 z = 0; z < 31; ++z) shared.push_back(z);
  DPP_ROUTE_RESOURCE_INPUT_T in{};
  in.zblk_num = static_cast<u32>(shared.size());
  in.zblk_idx = shared.data();
  in.ddr[0].item_num = 0x40000u << 4;
  in.ddr[0].base = 0x100000;
  in.ddr[1].item_num = 0x40000u << 5;
  in.ddr[1].base = 0x4000000;
  dpp_route_resource_init(se.get(), 2 | 4 | 16, &in);
  const u32 own = 31;
  const u32 fun = v6 ? 5 : 4;
  const size_t before = route_manager_bytes();
  dpp_route_init(se.get(), fun, static_cast<u32>(set.size()), v6 ? 2 : 1, 2, 1, &own);
  Rates r;
  auto t0 = CpuClock::now();
  for (size_t i = 0; i < set.size(); ++i) {
    const Prefix &p = set[i];
    u32 rc = 0;
    if (v6) {
      DPP_ROUTE_KEY_V6_T k{static_cast<u32>(i % vpns), p.len, {p.ip[0], p.ip[1], p.ip[2], p.ip[3]}, static_cast<u32>(i & 0x3FFFF), nullptr};
      rc = dpp_route_insert(se.get(), fun, &k);
    } else {
      DPP_ROUTE_KEY_V4_T k{static_cast<u32>(i % vpns), p.len, p.ip[0], static_cast<u32>(i & 0x3FFFF), nullptr};
      rc = dpp_route_insert(se.get(), fun, &k);
    }
    if (rc != 0) {
      std::fprintf(stderr, "np_route refused route %zu of %zu with 0x%x\n", i, set.size(), rc);
      g_failed = true;
      break;
    }
    ++r.held;
  }
  auto t1 = CpuClock::now();
  r.ins = mps(r.held, t1 - t0);
  r.bytes = static_cast<double>(route_manager_bytes() - before) / static_cast<double>(r.held ? r.held : 1);
  RefLpm ref;
  for (size_t i = 0; i < r.held; ++i) ref.insert(static_cast<u32>(i % vpns), set[i].ip, set[i].len, static_cast<u32>(i & 0x3FFFF));
  const std::string what = std::string(v6 ? "v6 " : "v4 ") + std::to_string(set.size()) + " routes, " +
                           std::to_string(vpns) + (vpns == 1 ? " VPN" : " VPNs");
  r.checked = check_searches(se.get(), fun, v6, set, r.held, vpns, ref, what.c_str());
  t0 = CpuClock::now();
  for (size_t i = 0; i < r.held; ++i) {
    const Prefix &p = set[i];
    u32 rc = 0;
    if (v6) {
      DPP_ROUTE_KEY_V6_T k{static_cast<u32>(i % vpns), p.len, {p.ip[0], p.ip[1], p.ip[2], p.ip[3]}, 0, nullptr};
      rc = dpp_route_delete(se.get(), fun, &k);
    } else {
      DPP_ROUTE_KEY_V4_T k{static_cast<u32>(i % vpns), p.len, p.ip[0], 0, nullptr};
      rc = dpp_route_delete(se.get(), fun, &k);
    }
    if (rc != 0 && !g_failed) {
      std::fprintf(stderr, "np_route refused the delete of route %zu with 0x%x\n", i, rc);
      g_failed = true;
    }
  }
  t1 = CpuClock::now();
  r.del = mps(r.held, t1 - t0);
  dpp_route_destroy(se.get(), fun);
  dpp_route_resource_destroy(se.get());
  dpp_se_cfg_release(se.get());
  npsdk::reset();
  return r;
}

Rates run_fib(const std::vector<Prefix> &set) {
  rte_fib_conf conf{};
  conf.type = RTE_FIB_DIR24_8;
  conf.default_nh = 0;
  conf.max_routes = static_cast<int>(set.size() * 2);
  conf.dir24_8.nh_sz = RTE_FIB_DIR24_8_4B;
  conf.dir24_8.num_tbl8 = 1 << 12;
  const size_t before = dpdk_heap_bytes();
  rte_fib *fib = rte_fib_create("bench_fib", SOCKET_ID_ANY, &conf);
  Rates r;
  if (!fib) return r;
  auto t0 = CpuClock::now();
  for (size_t i = 0; i < set.size(); ++i)
    if (rte_fib_add(fib, set[i].ip[0], static_cast<uint8_t>(set[i].len), i + 1) == 0) ++r.held;
  auto t1 = CpuClock::now();
  r.ins = mps(r.held, t1 - t0);
  r.bytes = static_cast<double>(dpdk_heap_bytes() - before) / static_cast<double>(r.held ? r.held : 1);
  t0 = CpuClock::now();
  for (const Prefix &p : set) rte_fib_delete(fib, p.ip[0], static_cast<uint8_t>(p.len));
  t1 = CpuClock::now();
  r.del = mps(r.held, t1 - t0);
  rte_fib_free(fib);
  return r;
}

Rates run_lpm6(const std::vector<Prefix> &set) {
  rte_lpm6_config conf{};
  conf.max_rules = static_cast<uint32_t>(set.size() * 2);
  conf.number_tbl8s = static_cast<uint32_t>(std::max<size_t>(set.size() * 5, 1024));
  const size_t before = dpdk_heap_bytes();
  rte_lpm6 *lpm = rte_lpm6_create("bench_lpm6", SOCKET_ID_ANY, &conf);
  Rates r;
  if (!lpm) return r;
  auto bytes = [](const Prefix &p) {
    std::array<uint8_t, 16> b{};
    for (u32 w = 0; w < 4; ++w)
      for (u32 i = 0; i < 4; ++i) b[w * 4 + i] = static_cast<uint8_t>(p.ip[w] >> (24 - 8 * i));
    return b;
  };
  auto t0 = CpuClock::now();
  for (size_t i = 0; i < set.size(); ++i) {
    auto b = bytes(set[i]);
    if (rte_lpm6_add(lpm, b.data(), static_cast<uint8_t>(set[i].len), static_cast<uint32_t>(i + 1)) == 0) ++r.held;
  }
  auto t1 = CpuClock::now();
  r.ins = mps(r.held, t1 - t0);
  r.bytes = static_cast<double>(dpdk_heap_bytes() - before) / static_cast<double>(r.held ? r.held : 1);
  t0 = CpuClock::now();
  for (const Prefix &p : set) {
    auto b = bytes(p);
    rte_lpm6_delete(lpm, b.data(), static_cast<uint8_t>(p.len));
  }
  t1 = CpuClock::now();
  r.del = mps(r.held, t1 - t0);
  rte_lpm6_free(lpm);
  return r;
}

void report(benchmark::State &state, const std::string &key, const Rates &r) {
  state.counters["insert_Mroutes_s"] = r.ins;
  state.counters["delete_Mroutes_s"] = r.del;
  state.counters["routes_held"] = static_cast<double>(r.held);
  if (r.bytes > 0) state.counters["bytes_per_route"] = r.bytes;
  g_results[key] = r;
}

// Result keys: family/side/size/VPNs ("v4/dpp/100000/4"); the peers hold
// the same prefixes without a VPN, once per size.
void BM_route(benchmark::State &state, bool v6, bool dpdk) {
  const size_t n = static_cast<size_t>(state.range(0));
  const u32 vpns = static_cast<u32>(state.range(1));
  const auto set = v6 ? v6_set(n, 6) : v4_set(n, 4);
  Rates r;
  for (auto _ : state) r = dpdk ? (v6 ? run_lpm6(set) : run_fib(set)) : run_dpp(v6, set, vpns);
  if (r.held != set.size()) {
    std::fprintf(stderr, "%s held %zu of %zu routes\n", dpdk ? (v6 ? "rte_lpm6" : "rte_fib") : "np_route", r.held,
                 set.size());
    if (!dpdk) g_failed = true;
  }
  report(state, std::string(v6 ? "v6/" : "v4/") + (dpdk ? "dpdk/" : "dpp/") + std::to_string(n) + "/" +
                    std::to_string(dpdk ? 0 : vpns),
         r);
}

}  // namespace

int main(int argc, char **argv) {
  const char *eal[] = {"bench_np_route", "--no-huge", "--no-pci", "-m", "1024", "--no-shconf", "--no-telemetry",
                       "--log-level", "error"};
  if (rte_eal_init(static_cast<int>(sizeof eal / sizeof *eal), const_cast<char **>(eal)) < 0) {
    std::fprintf(stderr, "DPDK EAL did not start\n");
    return 1;
  }
  auto add = [](const char *name, bool v6, bool dpdk, long n, long vpns) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(n) + (dpdk ? "" : "/vpns:" + std::to_string(vpns))).c_str(),
                                 BM_route, v6, dpdk)
        ->Args({n, vpns})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  for (long n : {10000L, 100000L, 500000L}) {
    for (long vpns : {1L, 4L}) add("np_route_v4", false, false, n, vpns);
    add("rte_fib_v4", false, true, n, 1);
  }
  for (long n : {10000L, 100000L}) {
    for (long vpns : {1L, 4L}) add("np_route_v6", true, false, n, vpns);
    add("rte_lpm6_v6", true, true, n, 1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-14s %4s %9s %12s %12s %12s %12s %8s %8s %10s %10s %9s\n", "family/size", "vpns", "held",
              "np_route ins", "peer ins", "np_route del", "peer del", "ins x", "del x", "B/route", "peer B/rt",
              "checked");
  for (const auto &[key, dpp] : g_results) {
    if (key.find("/dpp/") == std::string::npos) continue;
    const std::string fam = key.substr(0, 2);
    const size_t a = key.find('/', 7), b = key.rfind('/');
    const std::string size = key.substr(7, a - 7), vpns = key.substr(b + 1);
    const auto it = g_results.find(fam + "/dpdk/" + size + "/0");
    const Rates peer = it == g_results.end() ? Rates{} : it->second;
    std::printf("%-14s %4s %9zu %10.3f M %10.3f M %10.3f M %10.3f M %7.2fx %7.2fx %10.0f %10.0f %9zu\n",
                (fam + "/" + size).c_str(), vpns.c_str(), dpp.held, dpp.ins, peer.ins, dpp.del, peer.del,
                peer.ins > 0 ? dpp.ins / peer.ins : 0.0, peer.del > 0 ? dpp.del / peer.del : 0.0, dpp.bytes, peer.bytes,
                dpp.checked);
  }
  std::printf("(peer: rte_fib DIR24_8 for v4, rte_lpm6 for v6, the same prefixes without VPN; rates in million\n"
              " routes per second of thread CPU time; np_route bytes: resident memory from before the instance\n"
              " was made, the SE models left out; peer bytes: DPDK heap taken from before the table was made,\n"
              " what it reserves at creation included. v4 set: /24 60 %%, /22-/23 20 %%, /16-/21 17 %%, /8-/15 3 %%;\n"
              " v6 set: /48 50 %%, /32-/47 30 %%, /49-/64 20 %% inside 2000::/3)\n");
  const auto small = g_results.find("v6/dpdk/10000/0"), large = g_results.find("v6/dpdk/100000/0");
  if (small != g_results.end() && large != g_results.end() && large->second.ins < small->second.ins / 2)
    std::printf("note: rte_lpm6 inserts 100k routes at %.2f of its 10k rate. As configured here (number_tbl8s =\n"
                " 5 per route) its table takes %.0f MB of DPDK heap in 4 KiB pages (EAL without huge pages), over\n"
                " which its adds spread; the slowdown is likely cache and TLB misses (not measured further).\n",
                large->second.ins / small->second.ins, large->second.bytes * 100000 / 1e6);
  if (g_failed) std::printf("FAILED: a route did not load or a sampled search disagreed\n");
  rte_eal_cleanup();
  return g_failed ? 1 : 0;
}
