// Reading source text back, in each of the four forms, at 8 and 64 MiB: the time grows with the
// text's length alone (the MB/s column stays the same), from memory and from a file read a piece
// at a time. The Save forms hold at most a screen's picture, so theirs is a 128 x 64 picture
// among comments; "many names" is a BASIC text that assigns 100,000 variables before drawing
// 32,768 rows, the case that once took seconds.
//   cmake --build build --target bench_source_read && ./build/bench/export/bench_source_read

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "IconSource.h"
#include "SourceReader.h"
#include "SourceText.h"

namespace {

using namespace pictoma;

enum Form { SaveC, SaveBasic, ExportC, ExportBasic, ManyNames };
constexpr const char* kFormNames[] = {"save C", "save BASIC", "export C", "export BASIC",
                                      "many names"};

Picture Pattern(int width, int height) {
    Picture p(width, height);
    std::uint32_t seed = 1;
    for (auto& b : p.bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return p;
}

// A text of `form` close to `bytes` long.
std::string MakeText(Form form, std::size_t bytes) {
    switch (form) {
        case SaveC:
        case SaveBasic: {
            std::string text;
            const std::string line = "// " + std::string(76, '-') + "\n";
            while (text.size() + line.size() < bytes)
                text += line;
            const Picture screen = Pattern(SCREEN_WIDTH, SCREEN_HEIGHT);
            return text + (form == SaveC ? MakeSaveTextC(screen) : MakeSaveTextBasic(screen));
        }
        case ExportC:
        case ExportBasic: {
            // Rows 4096 pixels wide, as many as make the size.
            const Picture row = Pattern(4096, 1);
            const std::size_t rowBytes =
                (form == ExportC ? MakeIconSourceC(row, 0, 0) : MakeIconSourceBasic(row, 0, 0))
                    .size();
            // Later rows' names are longer: a few rows less keep the text within the limit.
            const Picture p = Pattern(4096, int(bytes / rowBytes) * 31 / 32);
            return form == ExportC ? MakeIconSourceC(p, 0, 0) : MakeIconSourceBasic(p, 0, 0);
        }
        case ManyNames: {
            std::string text;
            int names = 0;
            const std::size_t drawing = 32768 * 28;
            while (text.size() + drawing < bytes)
                text += "v" + std::to_string(names++ % 100000) + "$=chr$(1)\n";
            for (int j = 0; j < 32768; ++j)
                text += "show_image(0," + std::to_string(j) + ",8,1,v0$)\n";
            return text;
        }
    }
    return {};
}

void ReadFromMemory(benchmark::State& state) {
    const auto form = Form(state.range(0));
    const std::string text = MakeText(form, std::size_t(state.range(1)) << 20);
    for (auto _ : state) {
        const SourceReadResult read = ReadSourceText(text, "bench.txt");
        if (!read) state.SkipWithError(read.message().c_str());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.SetLabel(kFormNames[form]);
}

void ReadFromFile(benchmark::State& state) {
    const auto form = Form(state.range(0));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "pictoma_bench_source.txt";
    std::size_t size = 0;
    {
        const std::string text = MakeText(form, std::size_t(state.range(1)) << 20);
        std::ofstream(path, std::ios::binary) << text;
        size = text.size();
    }
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        StreamSourceInput input(file);
        const SourceReadResult read = ReadSourceText(input, "bench.txt");
        if (!read) state.SkipWithError(read.message().c_str());
        benchmark::DoNotOptimize(read);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
    state.SetLabel(kFormNames[form]);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int form = SaveC; form <= ManyNames; ++form)
        for (int mib : {8, 64})
            b->Args({form, mib});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadFromMemory)->Apply(Sizes);
BENCHMARK(ReadFromFile)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
