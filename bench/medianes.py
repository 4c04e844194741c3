#!/usr/bin/env python3
"""Medians of a hyperfine session exported as JSON, and the first command's
median over the second's: what the aims are given as. A disk or processors
shared with other work make the means swing with a few slow runs; the medians
hold."""
import json
import sys

resultats = json.load(open(sys.argv[1]))["results"]
for r in resultats:
    print(f"{r['command']:>20} : mediane {r['median'] * 1000:8.1f} ms"
          f" (min {r['min'] * 1000:.1f}, max {r['max'] * 1000:.1f}, {len(r['times'])} essais)")
if len(resultats) >= 2:
    print(f"rapport des medianes : {resultats[0]['median'] / resultats[1]['median']:.2f}")
