// The real kax with SDL's disk audio driver and no terminal: the samples it writes hold
// the jingle, each tone and gap an exact number of ticks long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "audio_capture.hpp"

namespace kax::test {
namespace {

struct KaxRun {
    int status = -1;
    std::string stderr_text;
    std::vector<int16_t> samples;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// kax in a session of its own (no controlling terminal), standard streams on files.
KaxRun run_kax_with_disk_audio() {
    char dir_template[] = "/tmp/kax-audio-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    const std::string input = dir + "/input", output = dir + "/output", errors = dir + "/errors",
                      audio = dir + "/audio.raw";
    std::ofstream(input, std::ios::binary) << "a\rb\rc\r";
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        execl(KAX_BINARY, KAX_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    KaxRun run;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.stderr_text = slurp(errors);
    run.samples = capture::read_samples(audio);
    for (const std::string& f : {input, output, errors, audio}) std::remove(f.c_str());
    rmdir(dir.c_str());
    return run;
}

TEST(AudioJingle, TheDiskCaptureHoldsCAndDAtTheirPitchesAndExactLengths) {
    const KaxRun run = run_kax_with_disk_audio();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stderr_text, "");  // no word about the sound, whatever the driver
    const std::vector<capture::Segment> found = capture::segments(run.samples);
    ASSERT_EQ(found.size(), 4u) << "tones and gaps in " << run.samples.size() << " samples";

    struct Entry {
        double hz;
        int ticks;
    };
    const Entry jingle[] = {{1047, 262}, {0, 37}, {1175, 262}, {0, 37}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Entry& e = jingle[i];
        const capture::Segment& got = found[i];
        const double exact = e.ticks * capture::samples_per_tick;
        EXPECT_EQ(got.tone, e.hz > 0) << "entry " << i;
        if (i < 3) {
            EXPECT_LE(std::abs(static_cast<double>(got.length) - exact), 1.0)
                << "entry " << i << ": " << got.length << " samples for " << exact;
        } else {
            // The last gap runs on into the silence after the tune.
            EXPECT_GE(static_cast<double>(got.length), exact - 1.0);
        }
        if (e.hz > 0) {
            EXPECT_NEAR(got.hz, e.hz, e.hz * 0.0005) << "entry " << i;
        }
    }
    const int peak = capture::peak(run.samples);
    EXPECT_GT(peak, 2000);   // audible
    EXPECT_LT(peak, 16384);  // and moderate
}

}  // namespace
}  // namespace kax::test
