#!/usr/bin/env python3
"""Makes a failing log of tools/random_input shorter: deletes blocks of
steps (a "step" line with the "answer" lines under it) for as long as the
replay still fails with the same report (its kind and the first frame of its
stack). Usage: random_input_reduce.py EXE LOG OUT [step seconds]"""
import os, re, subprocess, sys, tempfile

exe, log, out = sys.argv[1], sys.argv[2], sys.argv[3]
step_seconds = sys.argv[4] if len(sys.argv) > 4 else "60"


def blocks_of(path):
    blocks, head = [], []
    for line in open(path, encoding="utf-8"):
        if line.startswith("step "):
            blocks.append([line])
        elif blocks and line.startswith("  answer "):
            blocks[-1].append(line)
        elif not blocks:
            head.append(line)
    return head, blocks


def signature(text):
    m = re.search(r"ERROR: AddressSanitizer: ([\w-]+)", text)
    if m:
        frame = re.search(r"#\d+ 0x[0-9a-f]+ in (\S+)", text[m.end():])
        return m.group(1) + " in " + (frame.group(1) if frame else "?")
    m = re.search(r"runtime error: (.*)", text)
    if m:
        return "ubsan " + m.group(1)[:80]
    if "a hang" in text:
        return "hang"
    return None


def run(head, blocks):
    with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
        f.writelines(head)
        for b in blocks:
            f.writelines(b)
        name = f.name
    try:
        p = subprocess.run([exe, "--replay", name, "--step-seconds", step_seconds],
                           capture_output=True, text=True, timeout=int(step_seconds) * 4 + 120)
        return signature(p.stdout + p.stderr)
    except subprocess.TimeoutExpired:
        return "hang"
    finally:
        os.unlink(name)


head, blocks = blocks_of(log)
want = run(head, blocks)
if not want:
    sys.exit("random_input_reduce: the log does not fail when replayed")
print("random_input_reduce: %d steps fail with: %s" % (len(blocks), want), flush=True)
chunk = max(1, len(blocks) // 2)
while chunk >= 1:
    i = 0
    changed = False
    while i < len(blocks):
        trial = blocks[:i] + blocks[i + chunk:]
        if trial and run(head, trial) == want:
            blocks = trial
            changed = True
            print("random_input_reduce: %d steps" % len(blocks), flush=True)
        else:
            i += chunk
    if not changed or chunk > 1:
        chunk //= 2
with open(out, "w", encoding="utf-8") as f:
    f.writelines(head)
    for b in blocks:
        f.writelines(b)
print("random_input_reduce: %d steps in %s" % (len(blocks), out))
