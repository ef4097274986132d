#!/usr/bin/env python3
"""Checks the README's table of windows and their journeys: every journey file
that finds a window by its form name, or opens it by its tool, is listed in
that window's row. A row may name more journeys (some reach a window by its
menu alone). With --fix it adds the missing journeys to their rows."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The table's rows that stand for windows of their own, with the form names
# and the tools (the toolbar's and menus' names) that open them.
# The main window and the Global Editor (a tab of the pipe rows' window) are
# kept by hand: every journey starts the one and many reach the other by tab.
ROW_FORMS = {
    "General Project Data": ["frmGPD", "ToolGPD"],
    "pipe data rows": ["frmEEPipeData", "ToolEnterEditPipeData"],
    "Tree and Grid Builders, Display Network": ["frmTreeGrid", "frmDisplayNetwork"],
    "calculation window": ["frmCalculation", "ToolCalculation"],
    "iteration display": ["frmDisplaying"],
    "fire pump, pump curve": ["frmFirePump", "frmPumpCurve", "ToolPumpDB"],
    "node editor": ["frmNodalEditor", "ToolNodalEditor"],
    "pipe library": ["frmEEPipeLibrary", "ToolPipeDB"],
    "report options, preview": ["frmReportOptions", "frmPreview", "ToolReportOptions", "ToolPreview"],
    "calculators (fitting length, K-factor, branch line)": [
        "frmAddFitCalc",
        "frmKFactCalc",
        "frmBranchLineCalc",
        "ToolSprinklerCalculator",
        "ToolBranchLineCalculator",
    ],
    "options, toolbar customising, data units": [
        "frmOptions",
        "frmCustomizeToolbar",
        "frmDataUnits",
        "ToolOptions",
        "ToolCustomizeToolbar",
        "ToolUnits",
    ],
    "help windows, tips": [
        "frmHelp",
        "frmHelpWithList",
        "frmHelpViewer",
        "frmTip",
        "ToolContents",
        "ToolSearchForHelp",
        "ToolOverview",
        "ToolFrequentlyAskedQuestions",
        "ToolTipOfTheDay",
    ],
    "explorer": ["frmExplorer", "ToolProjectExplorer"],
    "update question": ["frmUpdateAsk", "tbCheckForUpdate"],
}


def table_rows(readme):
    rows = {}
    for line in readme.splitlines():
        m = re.match(r"^\| (.+?) \| (.+?) \|$", line)
        if m and m.group(1) not in ("window", "---"):
            rows[m.group(1)] = {j.strip() for j in m.group(2).split(",")}
    return rows


def fix(readme, journeys):
    out = []
    for line in readme.splitlines():
        m = re.match(r"^\| (.+?) \| (.+?) \|$", line)
        if m and m.group(1) in ROW_FORMS:
            listed = [j.strip() for j in m.group(2).split(",")]
            for path in journeys:
                name = path.name[: -len("_journeys.cpp")]
                text = path.read_text(encoding="utf-8")
                if name not in listed and any(f'"{f}"' in text for f in ROW_FORMS[m.group(1)]):
                    listed.append(name)
            line = f"| {m.group(1)} | {', '.join(listed)} |"
        out.append(line)
    return "\n".join(out) + "\n"


def main():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    if "--fix" in sys.argv[1:]:
        readme = fix(readme, sorted((ROOT / "tests" / "journeys").glob("*_journeys.cpp")))
        (ROOT / "README.md").write_text(readme, encoding="utf-8")
    rows = table_rows(readme)
    journeys = sorted((ROOT / "tests" / "journeys").glob("*_journeys.cpp"))
    faults = []
    for row, forms in ROW_FORMS.items():
        if row not in rows:
            faults.append(f'the table has no row "{row}"')
            continue
        for path in journeys:
            name = path.name[: -len("_journeys.cpp")]
            text = path.read_text(encoding="utf-8")
            named = [f for f in forms if f'"{f}"' in text]
            if named and name not in rows[row]:
                faults.append(f'row "{row}" lacks {name} (it names {", ".join(named)})')
    for row, listed in rows.items():
        for name in listed:
            if not (ROOT / "tests" / "journeys" / f"{name}_journeys.cpp").exists():
                faults.append(f'row "{row}" names {name}, which has no journey file')
    if faults:
        print("README journey table:", *faults, sep="\n  ")
        return 1
    print(f"README journey table: {len(rows)} rows agree with {len(journeys)} journey files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
