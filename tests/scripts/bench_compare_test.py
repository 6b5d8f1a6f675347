#!/usr/bin/env python3
"""scripts/bench's comparison: which figures it calls worse, better or the same."""
import os
import sys
import unittest

sys.path.insert(0, os.environ.get("SF_SCRIPTS_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "scripts")))
import bench_compare  # noqa: E402

NOISE = 0.05


class Verdicts(unittest.TestCase):
    def test_each_kind_of_change(self):
        cases = [
            # (what, figure, before, after, verdict)
            ("the same samples", "real_time", [10, 11, 10, 12, 11], [10, 11, 10, 12, 11], "same"),
            ("every round slower by a fifth", "real_time", [10, 10.2, 9.9, 10.1, 10], [12, 12.1, 11.9, 12.2, 12], "WORSE"),
            ("every round faster by a fifth", "frame_us", [12, 12.1, 11.9, 12.2, 12], [10, 10.2, 9.9, 10.1, 10], "better"),
            # One round of a loaded machine moves the mean, not the median, and no rank test.
            ("one slow round", "real_time", [10, 10.1, 9.9, 10, 10.2], [10, 10.1, 30, 9.9, 10.1], "same"),
            # Slower in every round, but by less than the noise allowance.
            ("a steady shift under the allowance", "cpu_time", [100, 101, 99, 100, 100.5], [102, 103, 101, 102, 102.5], "same"),
            # Worse by far on the median, but the samples overlap too much to tell.
            ("two wild rounds", "game_ms", [10, 30, 10, 30, 20], [30, 10, 30, 10, 25], "same"),
            # Allocations are counted, not timed: any steady rise from none is worse.
            ("allocations from none", "allocs_per_frame", [0, 0, 0, 0, 0], [1, 1, 1, 1, 1], "WORSE"),
            ("a ratio that grows", "ratio", [1.5, 1.52, 1.49, 1.5, 1.51], [1.8, 1.82, 1.79, 1.8, 1.81], "WORSE"),
            ("a throughput that falls", "items_per_second", [100, 101, 99, 100, 100], [80, 81, 79, 80, 80], "WORSE"),
            ("a throughput that rises", "items_per_second", [80, 81, 79, 80, 80], [100, 101, 99, 100, 100], "better"),
            # A floor is the cost of what the game builds on: shown, never judged.
            ("the engine's own step", "box2d_step_us", [10, 10, 10, 10, 10], [20, 20, 20, 20, 20], "shown"),
            ("the bare start", "bare_sdl_ms", [10, 10, 10, 10, 10], [20, 20, 20, 20, 20], "shown"),
            ("a count of frames", "frames", [600, 600, 600, 600, 600], [700, 700, 700, 700, 700], "shown"),
        ]
        for what, figure, before, after, expected in cases:
            with self.subTest(what):
                _, _, word = bench_compare.verdict(figure, before, after, NOISE)
                self.assertEqual(word, expected)

    def test_one_round_each_can_never_be_worse(self):
        # With one sample a side no rank test can tell a change from noise.
        _, p, word = bench_compare.verdict("real_time", [10], [50], NOISE)
        self.assertEqual(word, "same")
        self.assertEqual(p, 0.5)


class RankTest(unittest.TestCase):
    def test_p_values(self):
        cases = [
            # Every after sample above every before sample: 1 way in C(10, 5) = 252.
            ("all above", [1, 2, 3, 4, 5], [6, 7, 8, 9, 10], 1 / 252),
            ("all below", [6, 7, 8, 9, 10], [1, 2, 3, 4, 5], 1.0),
            ("all tied", [3, 3, 3], [3, 3, 3], 1.0),
        ]
        for what, before, after, p in cases:
            with self.subTest(what):
                self.assertAlmostEqual(bench_compare.p_worse(before, after), p)

    def test_larger_samples_are_drawn_at_random_and_still_find_a_clear_shift(self):
        before = [float(i) for i in range(12)]
        after = [float(i) + 100 for i in range(12)]
        self.assertLess(bench_compare.p_worse(before, after), 0.001)
        self.assertGreater(bench_compare.p_worse(after, before), 0.999)


class Names(unittest.TestCase):
    def test_the_iteration_count_is_not_part_of_what_a_benchmark_measures(self):
        cases = [
            ("BM_LevelFrames/6/iterations:2/manual_time", "BM_LevelFrames/6/manual_time"),
            ("BM_FullRound/5/iterations:3", "BM_FullRound/5"),
            ("BM_UiHitTest/200", "BM_UiHitTest/200"),
            ("BM_LevelSwitch/not_drawn0_drawn1_first_time2_all_dropped3:3",
             "BM_LevelSwitch/not_drawn0_drawn1_first_time2_all_dropped3:3"),
        ]
        for name, figure in cases:
            with self.subTest(name):
                self.assertEqual(bench_compare.figure_name(name), figure)


class Table(unittest.TestCase):
    def test_counts_the_worse_figures_of_benchmarks_both_sides_have(self):
        before = [{"BM_A": {"real_time": 10.0, "frames": 5.0}, "BM_Old": {"real_time": 1.0}} for _ in range(5)]
        after = [{"BM_A": {"real_time": 20.0 + i * 0.1, "frames": 5.0}, "BM_New": {"real_time": 1.0}} for i in range(5)]
        with open(os.devnull, "w") as quiet:
            stdout, sys.stdout = sys.stdout, quiet
            try:
                worse = bench_compare.compare(before, after, ("a", "b"), NOISE)
            finally:
                sys.stdout = stdout
        self.assertEqual(worse, 1)


if __name__ == "__main__":
    unittest.main()
