// Replays a fuzz target without libFuzzer: every file of a seed folder, then
// a bounded number of deterministic mutations of those seeds.
//   NAME_fuzz FOLDER [MUTATIONS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Loads the regular files directly inside the given folder into memory, passes each one unchanged
// to the linked target, then passes it mutated copies. Each mutation starts from a randomly picked
// seed rather than the previous result, so damage does not pile up. The target's return value is
// ignored: a failure shows only by the process dying before the closing summary.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> Mutate(std::vector<uint8_t> in, std::mt19937& rng) {
    std::uniform_int_distribution<int> op(0, 4);
    int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        size_t pos = in.empty() ? 0 : rng() % in.size();
        switch (op(rng)) {
            case 0:  // flip a byte
                if (!in.empty()) in[pos] = uint8_t(rng());
                break;
            case 1:  // insert a byte
                in.insert(in.begin() + long(pos), uint8_t(rng()));
                break;
            case 2:  // delete a run
                // Removes one to eight bytes, clamped to the end: with 10 bytes, pos 8 and a draw
                // of 5, min(10, 14) gives 10 and two bytes go.
                if (!in.empty()) in.erase(in.begin() + long(pos), in.begin() + long(std::min(in.size(), pos + 1 + rng() % 8)));
                break;
            case 3:  // duplicate a run
                if (!in.empty()) {
                    size_t len = std::min(in.size() - pos, size_t(1 + rng() % 16));
                    // Copied out first, because a vector must not insert a range of its own
                    // elements into itself.
                    std::vector<uint8_t> run(in.begin() + long(pos), in.begin() + long(pos + len));
                    in.insert(in.begin() + long(pos), run.begin(), run.end());
                }
                break;
            default:  // truncate
                in.resize(pos);
                break;
        }
    }
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    std::vector<std::vector<uint8_t>> seeds;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Keeps the modulo below from dividing by zero, and still tries the empty input.
    if (seeds.empty()) seeds.emplace_back();
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    // The fixed seed repeats the same draws on each run; which file a draw picks also depends on
    // the directory listing order.
    std::mt19937 rng(12345);
    for (long i = 0; i < mutations; ++i) {
        auto m = Mutate(seeds[size_t(rng()) % seeds.size()], rng);
        LLVMFuzzerTestOneInput(m.data(), m.size());
    }
    std::printf("replayed %zu seeds and %ld mutations\n", seeds.size(), mutations);
    return 0;
}
