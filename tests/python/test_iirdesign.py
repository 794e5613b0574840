"""The Python module against the program: the same designs as `design --json`,
the same words as `simulate --json`, scipy's filter on the `sos` array, and the
refusals and argument errors a testbench meets."""

import json
import os
import subprocess
import tempfile
import unittest

import numpy as np
import scipy.signal

import iirdesign

BINARY = os.environ["IIR_BINARY"]
COLUMNS = ["a0", "a1", "a2", "b0", "b1", "b2"]


def run_cli(*args):
    done = subprocess.run([BINARY, *args], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


def cli_json(*args):
    code, out, err = run_cli(*args)
    if code != 0:
        raise AssertionError(f"iirdesign {' '.join(args)} exited {code}: {err}")
    return json.loads(out)


def option_args(spec):
    """The command-line options of keyword arguments of design()."""
    names = {"approximation": "--approx", "word_length": "--word-length"}
    args = []
    for key, value in spec.items():
        if key == "min_word_length":
            args += ["--min-word-length"] if value else []
        else:
            args += [names.get(key, "--" + key), str(value)]
    return args


# Every type and approximation, a word length of its own, a searched one and
# an odd order, whose last section is first-order.
DESIGNS = {
    "elliptic lowpass": dict(type="lowpass", approximation="elliptic", fa=0.3, fp=0.2, ap=1, aa=40),
    "butterworth highpass W14": dict(type="highpass", approximation="butterworth", fa=0.2,
                                     fp=0.35, ap=0.5, aa=30, word_length=14),
    "elliptic bandpass searched": dict(type="bandpass", approximation="elliptic", fa1=0.2,
                                       fp1=0.3, fp2=0.7, fa2=0.8, ap=0.1, aa=45,
                                       min_word_length=True),
    "chebyshev bandstop": dict(type="bandstop", approximation="chebyshev", fa1=0.3, fp1=0.2,
                               fp2=0.8, fa2=0.7, ap="2.5E-1", aa=35),
    "butterworth lowpass, odd order": dict(type="lowpass", approximation="butterworth", fa=0.4,
                                           fp=0.3, ap=1, aa=20),
}


class DesignTest(unittest.TestCase):
    def test_the_dict_holds_what_the_json_holds(self):
        for name, spec in DESIGNS.items():
            with self.subTest(name):
                d = iirdesign.design(**spec)
                cli = cli_json("design", *option_args(spec), "--json")
                self.assertEqual([k for k in d if k != "sos"], list(cli))
                for key, value in cli.items():
                    if key in ("sections", "quantised"):
                        table = np.array([[s[c] for c in COLUMNS] for s in value])
                        self.assertEqual(d[key].dtype, np.float64)
                        np.testing.assert_array_equal(d[key], table, err_msg=key)
                    elif key == "rom":
                        self.assertEqual(d[key].dtype, np.int64)
                        np.testing.assert_array_equal(d[key], np.array(value, dtype=np.int64))
                    else:
                        self.assertEqual(d[key], value, key)

    def test_numbers_read_as_the_command_line_reads_them(self):
        by_float = iirdesign.design(type="lowpass", approximation="chebyshev", fa=0.3, fp=0.2,
                                    ap=1, aa=40)
        by_text = iirdesign.design(type="lowpass", approximation="chebyshev", fa="0.3", fp=".2",
                                   ap=np.float64(1.0), aa=np.int32(40))
        for key in ("sections", "rom"):
            np.testing.assert_array_equal(by_float[key], by_text[key])

    def test_sos_filters_in_scipy_as_the_cascade_does(self):
        for name, spec in DESIGNS.items():
            with self.subTest(name):
                d = iirdesign.design(**spec)
                sos = d["sos"]
                self.assertEqual(sos.shape, (d["last_section"] + 1, 6))
                np.testing.assert_array_equal(sos[:, 3], 1.0)
                # scipy's double-precision filter of the sos rows is the ideal
                # cascade the model measures itself against: the two differ
                # by no more than the model's own largest error.
                codes = np.round(0.5 * (2**23 - 1) * np.sin(0.13 * np.pi * np.arange(600)))
                codes = codes.astype(np.int64)
                # At 63 bits the quantised coefficients are the exact ones to
                # within rounding, so that error is the data's rounding only.
                exact = iirdesign.design(**{**spec, "word_length": 63, "min_word_length": False})
                np.testing.assert_array_equal(exact["sos"], sos)
                result = iirdesign.simulate(exact, codes, data_bits=24)
                reference = scipy.signal.sosfilt(sos, codes.astype(float))
                difference = np.max(np.abs(result["output"] - reference))
                self.assertLess(result["largest_error"], 500)
                self.assertLessEqual(difference,
                                     result["largest_error"] + 1e-6 * np.max(np.abs(reference)))

    def test_the_mask_holds_in_scipys_frequency_response(self):
        d = iirdesign.design(**DESIGNS["elliptic lowpass"])
        w, h = scipy.signal.sosfreqz(d["sos"], worN=[0.0, 0.1 * np.pi, 0.2 * np.pi, 0.3 * np.pi,
                                                     0.6 * np.pi, np.pi])
        loss = -20 * np.log10(np.abs(h))
        self.assertTrue(np.all(loss[:3] <= 1 + 1e-6), loss)
        self.assertTrue(np.all(loss[3:] >= 40 - 1e-6), loss)

    def test_refusals_raise_design_error(self):
        with self.assertRaises(iirdesign.DesignError) as contradiction:
            iirdesign.design(type="lowpass", approximation="elliptic", fa=0.2, fp=0.3, ap=1, aa=40)
        self.assertEqual(contradiction.exception.exit, 2)
        self.assertEqual(contradiction.exception.alert, "Противоречие в данных")
        self.assertEqual(contradiction.exception.reason, "Fp must lie below Fa for a low-pass")
        code, _, err = run_cli("design", "--type", "lowpass", "--approx", "elliptic", "--fa",
                               "0.2", "--fp", "0.3", "--ap", "1", "--aa", "40")
        self.assertEqual(code, contradiction.exception.exit)
        self.assertEqual(err, "iirdesign design: %s: %s\n" % (contradiction.exception.alert,
                                                             contradiction.exception.reason))

        with self.assertRaises(iirdesign.DesignError) as refused:
            iirdesign.design(type="lowpass", approximation="butterworth", fa=0.201, fp=0.2,
                             ap=0.01, aa=140)
        self.assertEqual(refused.exception.exit, 3)
        self.assertEqual(refused.exception.alert, "Количество звеньев больше 20")
        self.assertRegex(refused.exception.reason, r"^the order needs .*, 20 is the limit$")
        code, _, err = run_cli("design", "--type", "lowpass", "--approx", "butterworth", "--fa",
                               "0.201", "--fp", "0.2", "--ap", "0.01", "--aa", "140")
        self.assertEqual(code, 3)
        self.assertEqual(err, "iirdesign design: %s: %s\n" % (refused.exception.alert,
                                                             refused.exception.reason))

    def test_bad_arguments_raise_type_or_value_error(self):
        base = dict(type="lowpass", approximation="elliptic", fa=0.3, fp=0.2, ap=1, aa=40)
        cases = [
            (TypeError, dict(type=1)),
            (ValueError, dict(type="notch")),
            (ValueError, dict(approximation="bessel")),
            (ValueError, dict(fa=None)),
            (ValueError, dict(fa1=0.1)),
            (ValueError, dict(ap="one")),
            (TypeError, dict(ap=[1])),
            (TypeError, dict(aa=True)),
            (ValueError, dict(aa=float("inf"))),
            (ValueError, dict(word_length=0)),
            (TypeError, dict(word_length=12.5)),
            (ValueError, dict(word_length=12, min_word_length=True)),
        ]
        for error, change in cases:
            with self.subTest(change=change), self.assertRaises(error):
                iirdesign.design(**{**base, **change})
        with self.assertRaises(TypeError):
            iirdesign.design(type="lowpass", approximation="elliptic", fa=0.3, fp=0.2, ap=1)


class SimulateTest(unittest.TestCase):
    SPEC = dict(type="lowpass", approximation="elliptic", fa=0.3, fp=0.2, ap=1, aa=60,
                word_length=16)

    def assert_same_as_cli(self, result, cli, skip=()):
        self.assertEqual(list(result), list(cli))
        for key, value in cli.items():
            if key in skip:
                continue
            if key in ("input", "output", "overflows"):
                np.testing.assert_array_equal(result[key], np.array(value), err_msg=key)
            else:
                self.assertEqual(result[key], value, key)

    def test_named_signals_match_the_command_line_word_for_word(self):
        d = iirdesign.design(**self.SPEC)
        cases = [
            ("impulse", 16, "saturate", 1.0, 64, 300),
            ("step", 12, "wrap", 1.0, 300, 0),
            ("sine:0.1", 16, "saturate", 0.9, 500, 200),
            ("sine:0.05", 8, "wrap", 1.0, 200, 100),
        ]
        for signal, bits, overflow, amplitude, samples, zeros in cases:
            with self.subTest(signal=signal, bits=bits, overflow=overflow):
                result = iirdesign.simulate(d, signal, data_bits=bits, overflow=overflow,
                                            amplitude=amplitude, samples=samples, zeros=zeros)
                cli = cli_json("simulate", *option_args(self.SPEC), "--signal", signal,
                               "--data-bits", str(bits), "--overflow", overflow, "--amplitude",
                               str(amplitude), "--samples", str(samples), "--zeros", str(zeros),
                               "--json")
                self.assert_same_as_cli(result, cli)

    def test_an_array_matches_the_command_line_reading_the_same_codes(self):
        d = iirdesign.design(**self.SPEC)
        rng = np.random.default_rng(7)
        codes = rng.integers(-(2**15), 2**15, size=2000, dtype=np.int64)
        codes[:50] = 2**15 - 1  # a run at full scale, which overflows inside the cascade
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "codes.txt")
            np.savetxt(path, codes, fmt="%d")
            cli = cli_json("simulate", *option_args(self.SPEC), "--signal", "file:" + path,
                           "--zeros", "100", "--json")
        for array in (codes, codes.astype(np.int32), list(codes)):
            with self.subTest(kind=type(array).__name__):
                result = iirdesign.simulate(d, array, zeros=100)
                self.assertEqual(result["signal"], "array")
                self.assertIsNone(result["amplitude"])
                self.assert_same_as_cli(result, cli, skip=("signal", "amplitude"))
        self.assertGreater(int(np.sum(cli["overflows"])), 0)

    def test_bad_signals_and_designs_are_refused(self):
        d = iirdesign.design(**self.SPEC)
        cases = [
            (TypeError, lambda: iirdesign.simulate(d, np.zeros(8))),
            (TypeError, lambda: iirdesign.simulate(d, np.zeros((2, 2), dtype=np.int64))),
            (ValueError, lambda: iirdesign.simulate(d, np.array([0, 40000]))),
            (ValueError, lambda: iirdesign.simulate(d, np.array([2**40], dtype=np.uint64))),
            (ValueError, lambda: iirdesign.simulate(d, "noise")),
            (ValueError, lambda: iirdesign.simulate(d, "impulse", data_bits=40)),
            (ValueError, lambda: iirdesign.simulate(d, "impulse", overflow="clip")),
            (TypeError, lambda: iirdesign.simulate([1, 2], "impulse")),
            (ValueError, lambda: iirdesign.simulate({"type": "lowpass"}, "impulse")),
        ]
        for error, call in cases:
            with self.assertRaises(error):
                call()
        tampered = dict(d, rom=d["rom"].copy())
        tampered["rom"][0, 5] += 1
        with self.assertRaisesRegex(ValueError, "rom words"):
            iirdesign.simulate(tampered, "impulse")

    def test_a_searched_word_length_simulates_at_that_length(self):
        spec = DESIGNS["elliptic bandpass searched"]
        d = iirdesign.design(**spec)
        result = iirdesign.simulate(d, "sine:0.5", samples=100, zeros=50)
        fixed = {k: v for k, v in spec.items() if k != "min_word_length"}
        cli = cli_json("simulate", *option_args(fixed), "--word-length", str(d["min_word_length"]),
                       "--signal", "sine:0.5", "--samples", "100", "--zeros", "50", "--json")
        self.assert_same_as_cli(result, cli)

    def test_a_design_dict_from_the_json_simulates_as_well(self):
        cli_design = cli_json("design", *option_args(self.SPEC), "--json")
        from_json = iirdesign.simulate(cli_design, "sine:0.1", samples=100)
        from_module = iirdesign.simulate(iirdesign.design(**self.SPEC), "sine:0.1", samples=100)
        np.testing.assert_array_equal(from_json["output"], from_module["output"])


if __name__ == "__main__":
    unittest.main()
