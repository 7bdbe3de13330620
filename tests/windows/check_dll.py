#!/usr/bin/env python3
"""Reads a built rollwise.dll with objdump and checks what a Windows program
that loads it relies on:

  - it is built for the expected machine (i386 or x86-64);
  - its export table names exactly the functions of the export table, under
    their plain names: no leading underscore, no @N suffix of the stdcall
    convention (both would break callers built with other compilers);
  - its import table names only DLLs that come with Windows, so the DLL runs
    without a MinGW runtime beside it;
  - the import library for Microsoft's linker (made from the .def file)
    offers every function as a C compiler of that architecture names it
    (__imp__name on i686, where C names take an underscore; __imp_name on
    x64).

usage: check_dll.py OBJDUMP DLL EXPORTS_TABLE i686|x86_64 [IMPORT_LIBRARY]
"""
import re
import subprocess
import sys

# The DLLs every supported Windows has, lower case.
SYSTEM_DLLS = {
    "kernel32.dll", "ws2_32.dll", "advapi32.dll", "setupapi.dll", "iphlpapi.dll",
    "msvcrt.dll", "user32.dll", "ucrtbase.dll",
}
SYSTEM_PREFIXES = ("api-ms-win-",)
MACHINES = {"i686": "pei-i386", "x86_64": "pei-x86-64"}


def read_table(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", line.strip())}


def parse(dump):
    """The file format, the exported names and the imported DLLs of an objdump -p text."""
    fmt = re.search(r"file format (\S+)", dump)
    exports, in_names = [], False
    for line in dump.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_names = True
            continue
        if in_names:
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
            if m:
                exports.append(m.group(1))
            elif line.strip():
                in_names = False
    imports = re.findall(r"DLL Name:\s*(\S+)", dump)
    return (fmt.group(1) if fmt else ""), exports, imports


def check(dump, table, arch):
    """Every problem found, as sentences; empty when the DLL is right."""
    problems = []
    fmt, exports, imports = parse(dump)
    if fmt != MACHINES[arch]:
        problems.append(f"file format is {fmt or 'unknown'}, not {MACHINES[arch]}")
    decorated = [n for n in exports if "@" in n or n.startswith("_") and n.lstrip("_") in table]
    if decorated:
        problems.append("decorated export names: " + ", ".join(sorted(decorated)[:10]))
    exported = set(exports)
    missing, extra = table - exported, exported - table
    if missing:
        problems.append(f"{len(missing)} functions not exported: " + ", ".join(sorted(missing)[:10]))
    if extra:
        problems.append(f"{len(extra)} names exported beyond the table: " + ", ".join(sorted(extra)[:10]))
    if len(exports) != len(exported):
        problems.append("a name is exported twice")
    foreign = [d for d in imports if d.lower() not in SYSTEM_DLLS and not d.lower().startswith(SYSTEM_PREFIXES)]
    if foreign:
        problems.append("imports DLLs that do not come with Windows: " + ", ".join(foreign))
    if not imports:
        problems.append("no import table was found")
    return problems


def check_import_library(nm, library, table, arch):
    symbols = subprocess.run([nm, library], check=True, capture_output=True, text=True).stdout.split()
    prefix = "__imp__" if arch == "i686" else "__imp_"
    missing = sorted(name for name in table if prefix + name not in symbols)
    return [f"the import library lacks {len(missing)} functions: " + ", ".join(missing[:10])] if missing else []


def main():
    objdump, dll, table_path, arch = sys.argv[1:5]
    dump = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    table = read_table(table_path)
    problems = check(dump, table, arch)
    if len(sys.argv) > 5:
        problems += check_import_library(objdump.replace("objdump", "nm"), sys.argv[5], table, arch)
    _, exports, imports = parse(dump)
    print(f"{dll}: {len(exports)} exports, imports {', '.join(imports)}")
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
