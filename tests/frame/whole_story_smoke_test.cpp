/*
 * Types eight spaces, 20 ticks apart, into a simulated run, expects 0 and prints the dump.
 */
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

TEST(WholeStory, RunsToGameOverWithSpaces) {
    SimPlatform sim;
    for (int i = 0; i < 8; ++i) sim.tap_char(system_ticks(20 * (i + 1)), ' ');
    EXPECT_EQ(run_on_sim(sim), 0);
    std::printf("%s", sim.dump().c_str());
}

}  // namespace
}  // namespace kax::test
