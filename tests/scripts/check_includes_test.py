#!/usr/bin/env python3
"""The include checker refuses what the rules do not allow, names the file,
the line and the rule, and accepts a tree that keeps them."""

import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes"

RULES = """# Architecture

## Allowed includes

| Layer | Name | Folders | Beyond its layer and those below |
|---|---|---|---|
| 0 | platform | `src/platform` | — |
| 1 | core | `src/core` | — |
| 2 | model | `src/data`, `src/definition` | — |
| 3 | paint | `src/paint` | — |
| — | tool | `tools/t` | `platform/files.h` |

| File | Includes | Why |
|---|---|---|
{exceptions}
"""

FILES = {
    "src/platform/files.h": "",
    "src/platform/pool.h": "",
    "src/core/instance.h": '#include "platform/pool.h"\n',
    "src/data/buffer.h": '#include "core/instance.h"\n#include "definition/band.h"\n',
    "src/definition/band.h": '#include "data/buffer.h"\n',
    "src/paint/painter.h": '#include "data/buffer.h"\n',
    "src/data/rows.cpp": '#include "data/buffer.h"\n\n#include "paint/painter.h"\n',
    "tools/t/main.cpp": '#include "lorvantine.h"\n#include "platform/files.h"\n#include "platform/pool.h"\n',
}


def run(exceptions, files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "ARCHITECTURE.md").write_text(RULES.format(exceptions=exceptions))
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        done = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


def expect(condition, what, output):
    if not condition:
        print(f"FAIL: {what}\n{output}")
        sys.exit(1)


# An upward include and a tool header outside its list are refused, each
# with its file, line and rule; same-layer and downward ones pass.
code, out = run("", FILES)
expect(code == 1, "an upward include is refused", out)
expect('src/data/rows.cpp:3: includes "paint/painter.h"; the rule: `src/data` (layer 2, model) may include '
       "platform, core, model" in out, "the upward include is named with its line and rule", out)
expect('tools/t/main.cpp:3: includes "platform/pool.h"; the rule: `tools/t` may include only platform/files.h'
       in out, "the tool may include only its listed headers", out)
expect("definition/band.h" not in out and "src/paint/painter.h" not in out, "same-layer and downward pass", out)

# A listed exception lets its one include through; a file outside every
# folder of the table is named.
files = dict(FILES)
files["tools/t/main.cpp"] = '#include "platform/files.h"\n'
files["src/extra/x.h"] = ""
code, out = run("| `src/data/rows.cpp` | `paint/painter.h` | rows ask paint |", files)
expect(code == 1 and out.strip() == "src/extra/x.h: its folder is in no row of ARCHITECTURE.md's layer table",
       "only the file outside the table is left", out)

# An exception nothing uses any more is reported, so the table stays true.
del files["src/extra/x.h"]
files["src/data/rows.cpp"] = '#include "data/buffer.h"\n'
code, out = run("| `src/data/rows.cpp` | `paint/painter.h` | rows ask paint |", files)
expect(code == 1 and "exception src/data/rows.cpp -> paint/painter.h is no longer used" in out,
       "a stale exception is reported", out)
code, out = run("", files)
expect(code == 0 and out == "", "a tree that keeps the rules passes", out)
print("ok")
