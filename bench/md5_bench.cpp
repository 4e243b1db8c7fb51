// Throughput of the library's MD5 against OpenSSL's, on the same inputs in
// the same run, at 64 bytes, 1 KiB and 1 MiB.
//
// Both sides do the same work per iteration: strlen of a NUL-terminated
// text, the digest, and the 32-digit lower-case hex string. Ours is
// Md5HexOfText; OpenSSL's is MD5() (its one-shot call, assembly inside)
// followed by the same hex conversion. After the usual table the program
// prints ours/OpenSSL throughput for each size.
//
// OpenSSL is used here and in the tests only; the library does not link it.
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is deprecated in OpenSSL 3 but
                                     // is still its fastest one-shot path
#include "sign/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const std::size_t kSizes[] = {64, 1024, 1024 * 1024};

// One text per size, built once and shared by both sides: printable bytes,
// no zero before the terminator.
const std::string& TextOfSize(std::size_t size) {
    static std::map<std::size_t, std::string> texts;
    std::string& text = texts[size];
    if (text.size() != size) {
        text.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            text[i] = static_cast<char>('!' + (i * 37 + i / 251) % 94);
        }
    }
    return text;
}

std::string OpenSslHexOfText(const char* text) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
    return Md5DigestToHex(digest);
}

void BM_Ours(benchmark::State& state) {
    const std::string& text = TextOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string hex = Md5HexOfText(text.c_str());
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_OpenSsl(benchmark::State& state) {
    const std::string& text = TextOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string hex = OpenSslHexOfText(text.c_str());
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

// Console output as usual, plus the bytes-per-second figure of every
// iteration run, kept under "<side>/<size>".
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Plain text without colour codes, so that the output reads the same in
    // a terminal, a pipe or a log file.
    CollectingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end()) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                rates_[run.run_name.str()].push_back(rate->second.value);
            } else if (run.aggregate_name == "median") {
                // The only figure there is under
                // --benchmark_report_aggregates_only.
                medians_[run.run_name.str()] = rate->second.value;
            }
        }
    }

    // Median over repetitions, 0 when the benchmark did not run.
    double Rate(const std::string& name) const {
        const auto median = medians_.find(name);
        if (median != medians_.end()) {
            return median->second;
        }
        const auto found = rates_.find(name);
        if (found == rates_.end() || found->second.empty()) {
            return 0.0;
        }
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return (n % 2 == 1) ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }

private:
    std::map<std::string, std::vector<double>> rates_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Ours and OpenSSL's side by side for each size, so that both see the
    // same machine state.
    for (std::size_t size : kSizes) {
        TextOfSize(size);
        benchmark::RegisterBenchmark("Md5HexOfText", BM_Ours)->Arg(static_cast<int64_t>(size));
        benchmark::RegisterBenchmark("OpenSslMd5Hex", BM_OpenSsl)->Arg(static_cast<int64_t>(size));
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nThroughput ratio ours/OpenSSL (strlen + digest + hex on both sides):\n");
    for (std::size_t size : kSizes) {
        const std::string arg = "/" + std::to_string(size);
        const double ours = reporter.Rate("Md5HexOfText" + arg);
        const double theirs = reporter.Rate("OpenSslMd5Hex" + arg);
        if (ours > 0.0 && theirs > 0.0) {
            std::printf("  %8zu bytes: %7.1f MiB/s vs %7.1f MiB/s, ratio %.3f\n", size, ours / 1048576.0,
                        theirs / 1048576.0, ours / theirs);
        } else {
            std::printf("  %8zu bytes: not run\n", size);
        }
    }
    return 0;
}
