// How late Block(ms) returns (median, p99, max over many waits), the CPU each duration's waits
// use, and how late the kernel wakes a sleeper (what the spin margin must cover).
// Usage: bench_timer [waits per duration, default 1000]
#include "OrvaneSDK/OVTimer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double CpuMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  std::printf("Run-timer Block overshoot over %d waits each (milliseconds late)\n", n);
  std::printf("spin margin %.3f ms\n", Orvane::OVTimer::SpinMarginMs());
  std::printf("%-10s %10s %10s %10s %8s\n", "wait", "median", "p99", "max", "CPU %");
  for (double ms : {1.0, 10.0, 100.0}) {
    // 1000 waits of 100 ms take 100 s; keep the long one to a tenth of the count.
    int count = ms >= 100.0 ? std::max(1, n / 10) : n;
    std::vector<double> late;
    late.reserve(count);
    const double cpu0 = CpuMs(), wall0 = NowMs();
    for (int i = 0; i < count; ++i) {
      double start = NowMs();
      timer->Block(ms);
      late.push_back(NowMs() - start - ms);
    }
    const double cpu = 100.0 * (CpuMs() - cpu0) / (NowMs() - wall0);
    std::printf("Block(%-3.0f) %10.4f %10.4f %10.4f %8.2f   (%d waits)\n", ms, Percentile(late, 0.5),
                Percentile(late, 0.99), *std::max_element(late.begin(), late.end()), cpu, count);
  }
  // A plain absolute sleep of 10 ms with the same timer slack: how late the kernel wakes it.
  std::vector<double> wake;
  for (int i = 0; i < n; ++i) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const double target = t.tv_sec * 1000.0 + t.tv_nsec / 1e6 + 10.0;
    t.tv_nsec += 10000000L;
    if (t.tv_nsec >= 1000000000L) t.tv_sec += 1, t.tv_nsec -= 1000000000L;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    wake.push_back(NowMs() - target);
  }
  std::printf("sleep wake-up lateness: median %.4f p99 %.4f max %.4f ms\n", Percentile(wake, 0.5),
              Percentile(wake, 0.99), *std::max_element(wake.begin(), wake.end()));
  double cpu0 = CpuMs(), wall0 = NowMs();
  timer->Block(1000.0);
  double cpu = CpuMs() - cpu0, wall = NowMs() - wall0;
  std::printf("Block(1000): %.1f ms of CPU in %.1f ms (%.2f %% of one core)\n", cpu, wall, 100.0 * cpu / wall);
  return 0;
}
