"""A million-sample numpy signal through iirdesign.simulate(), timed from
Python, beside the C++ benchmark simulateMillionSamples of the same work
(bench/hardware_bench.cpp): the module should cost no more than the model.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_simulate.py
"""

import time

import numpy as np

import iirdesign

# The ten-section Chebyshev band-pass of the C++ benchmarks, W = 16, B = 16.
design = iirdesign.design(type="bandpass", approximation="chebyshev", fa1=0.2, fp1=0.3,
                          fp2=0.5, fa2=0.6, ap=1, aa=95, word_length=16)
n = np.arange(1_000_000)
signal = np.floor(0.9 * (2**15 - 1) * np.sin(np.pi * 0.4 * n) + 0.5).astype(np.int64)

best = float("inf")
for _ in range(5):
    start = time.perf_counter()
    result = iirdesign.simulate(design, signal, data_bits=16)
    best = min(best, time.perf_counter() - start)
print(f"iirdesign.simulate, {len(signal)} samples, {design['last_section'] + 1} sections: "
      f"{best * 1e3:.1f} ms (best of 5), SNR {result['snr_db']:.2f} dB")
