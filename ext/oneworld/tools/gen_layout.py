#!/usr/bin/env python3
"""Generates the stand-in's layouts from its two data files.

Inputs:  data/modules.txt (module field tables), data/dd.txt (data dictionary).
Outputs: include/ow_bsfn.h (packed parameter structures), src/ow_bsfn_members.c
         (their member tables), data/metadata.sql (dictionary, table and view
         layouts).

Run it after editing a data file: python3 tools/gen_layout.py (from ext/oneworld).
The outputs are checked in so that a reader (and the connector) sees plain C.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

MN, DATE, CHAR, STRING = 9, 11, 1, 2
KIND_TYPE = {"T": STRING, "T1": CHAR, "I": MN, "C": MN, "N": MN, "D": DATE}

# Parameter-only text rows are 4 bytes, except these of the address book.
AB_TEXT_SIZES = {
    "SecondaryAlphaName": 41, "MailingName": 41, "SecondaryMailingName": 41,
    "AddressLine1": 41, "AddressLine2": 41, "AddressLine3": 41, "AddressLine4": 41,
    "PostalCode": 13, "City": 26, "PhoneNumber1": 21, "PhoneNumber2": 21,
    "Certificate": 21, "AddlIndTaxID": 21, "Remark1": 31, "VersionConsolidated": 11,
}


def read_dd():
    dd = {}
    for line in open(os.path.join(ROOT, "data", "dd.txt")):
        if line.startswith("#") or not line.strip():
            continue
        alias, t, size, dec, long_name = line.split()
        dd[alias] = (int(t), int(size), int(dec), long_name)
    return dd


def read_modules():
    """[(module, object, table, part, [(name, kind, alias)])] in file order."""
    groups = []
    for line in open(os.path.join(ROOT, "data", "modules.txt")):
        if line.startswith("#") or not line.strip():
            continue
        p = line.split()
        if p[0] == "group":
            groups.append((p[1], p[2], p[3], p[4], []))
        else:
            groups[-1][4].append((p[0], p[1], p[2]))
    return groups


def row_size(module, name, kind, alias, dd):
    t = KIND_TYPE[kind]
    if alias != "-":
        dt, size, _, _ = dd[alias]
        if dt != t:
            sys.exit(f"{module}.{name}: kind {kind} but {alias} has type {dt}")
        return t, size
    if t == MN:
        return t, 49
    if t == DATE:
        return t, 6
    if t == CHAR:
        return t, 1
    if module == "AddressBook":
        return t, AB_TEXT_SIZES.get(name, 4)
    return t, 4


# Structures: name, size, (module, part) whose rows it takes or None,
# role members (name, place, type, size), fixed places of rows, rows without place.
STRUCTS = [
    ("OW_PO_BEGIN", 1089, ("PurchaseOrderEntry", "header"),
     [("jobNumber", 0, MN, 49), ("computerName", 49, STRING, 16), ("actionCode", 65, CHAR, 1),
      ("flag66", 66, CHAR, 1), ("flag67", 67, CHAR, 1)],
     {"HeaderOrderNumber": 76, "HeaderEvaluatedReceiptsFlag": 582, "HeaderUserID": 778,
      "HeaderAddNewLineToExistingOrder": 789}, []),
    ("OW_PO_LINE", 2138, ("PurchaseOrderEntry", "detail"),
     [("jobNumber", 0, MN, 49), ("computerName", 49, STRING, 16), ("actionCode", 114, CHAR, 1),
      ("flag116", 116, CHAR, 1), ("flag117", 117, CHAR, 1), ("flag118", 118, CHAR, 1),
      ("itemNumberText", 483, STRING, 27)],
     {"DetailOrderNumber": 152, "DetailBranchPlant": 208, "DetailRelatedOrderCompany": 288,
      "DetailRelatedOrderNumber": 294, "DetailRelatedOrderType": 303,
      "DetailAddNewLineToExistingOrder": 1307},
     ["DetailShortItemNumber", "DetailSecondItemNumber", "DetailThirdItemNumber"]),
    ("OW_PO_END", 169, None,
     [("computerName", 0, STRING, 16), ("jobNumber", 16, MN, 49),
      ("relatedOrderCompany", 65, STRING, 6), ("relatedOrderNumber", 71, STRING, 9),
      ("relatedOrderType", 80, STRING, 3), ("userId", 105, STRING, 11),
      ("orderNumber", 116, MN, 49), ("flag165", 165, CHAR, 1), ("flag166", 166, CHAR, 1)], {}, []),
    ("OW_PO_CLEAR", 122, None,
     [("computerName", 0, STRING, 16), ("jobNumber", 16, MN, 49), ("flag65", 65, CHAR, 1),
      ("flag66", 66, CHAR, 1), ("zeroNumber", 68, MN, 49), ("flag117", 117, CHAR, 1)], {}, []),
    ("OW_SO_BEGIN", 1564, ("SalesOrderEntry", "header"),
     [("jobNumber", 0, MN, 49), ("actionCode", 49, CHAR, 1), ("flag50", 50, CHAR, 1),
      ("computerName", 51, STRING, 16), ("flag68", 68, CHAR, 1)],
     {"HeaderOrderNumber": 97, "HeaderRequestedDate": 278, "HeaderOrderDate": 284,
      "HeaderWKBaseCurrency": 1129}, []),
    ("OW_SO_LINE", 3386, ("SalesOrderEntry", "detail"),
     [("jobNumber", 0, MN, 49), ("actionCode", 49, CHAR, 1), ("flag50", 50, CHAR, 1),
      ("flag51", 51, CHAR, 1), ("flag52", 52, CHAR, 1), ("computerName", 53, STRING, 16),
      ("itemNumberText", 263, STRING, 27)],
     {"DetailOrderNumber": 76, "DetailBranchPlant": 177, "DetailWKOrderTotal": 1481,
      "DetailWKForeignOrderTotal": 1530, "DetailWKTotalCost": 1579},
     ["DetailIdentifierShortItem", "DetailIdentifierSecondItem", "DetailIdentifierThirdItem"]),
    ("OW_SO_END", 690, None,
     [("jobNumber", 0, MN, 49), ("orderNumber", 49, MN, 49), ("computerName", 98, STRING, 16),
      ("orderTotal", 124, MN, 49), ("foreignOrderTotal", 173, MN, 49),
      ("baseCurrency", 222, STRING, 4), ("totalCost", 319, MN, 49), ("flag468", 468, CHAR, 1)],
     {}, []),
    ("OW_SO_CLEAR", 318, None,
     [("jobNumber", 0, MN, 49), ("computerName", 49, STRING, 16), ("zeroNumber1", 65, MN, 49),
      ("zeroNumber2", 114, MN, 49), ("flag163", 163, CHAR, 1), ("flag164", 164, CHAR, 1)], {}, []),
    ("OW_AB_MBF", 1870, ("AddressBook", "record"),
     [("actionCode", 0, CHAR, 1), ("flag1", 1, CHAR, 1), ("flag2", 2, CHAR, 1), ("flag3", 3, CHAR, 1)],
     {"AddressBookNumber": 321}, []),
    ("OW_ORDER_ADDRESS", 347, ("OrderAddress", "record"), [],
     {"DocumentNumber": 0, "DocumentType": 49, "DocumentCompany": 52, "AddressNumberType": 58,
      "MailingName": 59, "AddressLine1": 100, "AddressLine2": 141, "AddressLine3": 182,
      "AddressLine4": 223, "PostalCode": 264, "City": 277, "County": 303, "State": 329,
      "CarrierRoute": 333, "BulkMailing": 338, "Country": 341}, []),
    ("OW_ITEM_CHECK", 360, None,
     [("itemNumber", 0, STRING, 27), ("branchPlant", 27, STRING, 13), ("itemKind", 102, CHAR, 1),
      ("shortItemNumber", 107, MN, 49), ("secondItemNumber", 214, STRING, 26),
      ("thirdItemNumber", 240, STRING, 26)], {}, []),
]


def place_rows(sname, total, rows, roles, fixed, none, module, dd):
    """Members (name, place, type, size, table, alias) sorted by place."""
    members = []
    taken = []

    def occupy(place, size, what):
        for (a, b) in taken:
            if place < b and a < place + size:
                sys.exit(f"{sname}: {what} overlaps at {place}")
        if place + size > total:
            sys.exit(f"{sname}: {what} ends past {total}")
        taken.append((place, place + size))

    for (n, place, t, size) in roles:
        occupy(place, size, n)
        members.append((n, place, t, size, "", ""))
    for (n, kind, alias, table) in rows:
        if n in fixed:
            t, size = row_size(module, n, kind, alias, dd)
            occupy(fixed[n], size, n)
            members.append((n, fixed[n], t, size, table if alias != "-" else "", "" if alias == "-" else alias))
    for (n, kind, alias, table) in rows:
        if n in fixed or n in none:
            continue
        t, size = row_size(module, n, kind, alias, dd)
        place = 0
        for (a, b) in sorted(taken):
            if place + size <= a:
                break
            place = max(place, b)
        occupy(place, size, n)
        members.append((n, place, t, size, table if alias != "-" else "", "" if alias == "-" else alias))
    return sorted(members, key=lambda m: m[1])


def c_type(t, size):
    if t == MN:
        return "MATH_NUMERIC", ""
    if t == DATE:
        return "JDEDATE", ""
    if t == CHAR:
        return "char", ""
    return "char", f"[{size}]"


def main():
    dd = read_dd()
    groups = read_modules()
    layouts = []
    for (sname, total, source, roles, fixed, none) in STRUCTS:
        rows, module = [], ""
        if source:
            module = source[0]
            for (m, obj, table, part, grows) in groups:
                if m == source[0] and part == source[1]:
                    rows += [(n, k, a, table) for (n, k, a) in grows]
        layouts.append((sname, total, place_rows(sname, total, rows, roles, fixed, none, module, dd),
                        [r[0] for r in roles] + list(fixed)))

    h = []
    h.append("/* Business function parameter structures of the OneWorld stand-in.\n"
             " * Generated by tools/gen_layout.py from data/modules.txt and data/dd.txt: edit those.\n"
             " * Every structure is packed; its members sit at the byte places the connector\n"
             " * and the business functions both use, so neither side can drift. */\n"
             "#ifndef OW_BSFN_H\n#define OW_BSFN_H\n\n#include <stddef.h>\n#include <stdint.h>\n"
             "#include \"jdel.h\"\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
             "#ifdef __cplusplus\n#define OW_STATIC_ASSERT(c, m) static_assert(c, m)\n#else\n"
             "#define OW_STATIC_ASSERT(c, m) _Static_assert(c, m)\n#endif\n\n"
             "/* One member of a structure: field (or role) name, byte place, OneWorld type code,\n"
             " * size in bytes, and the table and alias of its column (empty when it has none). */\n"
             "typedef struct {\n    const char *name;\n    int32_t place;\n    int16_t owType;\n"
             "    int16_t size;\n    const char *table;\n    const char *alias;\n} OW_MEMBER;\n\n"
             "/* A structure: its name, size and member table. */\n"
             "typedef struct {\n    const char *name;\n    size_t size;\n    const OW_MEMBER *members;\n"
             "    size_t nMembers;\n} OW_STRUCT_INFO;\n\n#pragma pack(push, 1)\n")
    for (sname, total, members, pinned) in layouts:
        h.append(f"\ntypedef struct {{                  /* {total} bytes */")
        at = 0
        for (n, place, t, size, table, alias) in members:
            if place > at:
                h.append(f"    char _r{at:04d}[{place - at}];")
            ty, arr = c_type(t, size)
            col = f"{table}.{alias}" if alias else "parameter"
            h.append(f"    {ty} {n}{arr};".ljust(58) + f"/* {place:4d} {col} */")
            at = place + size
        if at < total:
            h.append(f"    char _r{at:04d}[{total - at}];")
        h.append(f"}} {sname};")
    h.append("\n#pragma pack(pop)\n")
    for (sname, total, members, pinned) in layouts:
        h.append(f"OW_STATIC_ASSERT(sizeof({sname}) == {total}, \"{sname} size\");")
        for (n, place, *_rest) in members:
            if n in pinned:
                h.append(f"OW_STATIC_ASSERT(offsetof({sname}, {n}) == {place}, \"{sname}.{n}\");")
    h.append("")
    for (sname, total, members, pinned) in layouts:
        h.append(f"extern const OW_MEMBER {sname}_MEMBERS[{len(members)}];")
    h.append("\n/* Every structure above, for code that walks them all. */")
    h.append(f"#define OW_BSFN_STRUCT_COUNT {len(layouts)}")
    h.append("extern const OW_STRUCT_INFO OW_BSFN_STRUCTS[OW_BSFN_STRUCT_COUNT];")
    h.append("\n#ifdef __cplusplus\n}\n#endif\n#endif\n")
    open(os.path.join(ROOT, "include", "ow_bsfn.h"), "w").write("\n".join(h))

    c = ["/* Member tables of the parameter structures. Generated by tools/gen_layout.py. */",
         "#include \"ow_bsfn.h\"", ""]
    for (sname, total, members, pinned) in layouts:
        c.append(f"const OW_MEMBER {sname}_MEMBERS[{len(members)}] = {{")
        for (n, place, t, size, table, alias) in members:
            c.append(f"    {{\"{n}\", {place}, {t}, {size}, \"{table}\", \"{alias}\"}},")
        c.append("};\n")
    c.append("const OW_STRUCT_INFO OW_BSFN_STRUCTS[OW_BSFN_STRUCT_COUNT] = {")
    for (sname, total, members, pinned) in layouts:
        c.append(f"    {{\"{sname}\", sizeof({sname}), {sname}_MEMBERS, {len(members)}}},")
    c.append("};\n")
    open(os.path.join(ROOT, "src", "ow_bsfn_members.c"), "w").write("\n".join(c))

    write_metadata(dd, groups)


# Data tables: prefix, key, and columns (module groups they take, extra aliases).
TABLES = [
    ("F0101", "AB", "AN8", [("AddressBook", "record")], ["AN86", "UPMJ"]),
    ("F0116", "AL", "AN8", [], ["AN8", "ADD1", "ADD2", "ADD3", "ADD4", "ADDZ", "CTY1", "COUN", "ADDS", "CTR", "UPMJ"]),
    ("F4301", "PH", "DOCO,DCTO,KCOO,SFXO", [("PurchaseOrderEntry", "header")], ["UPMJ"]),
    ("F4311", "PD", "DOCO,DCTO,KCOO,SFXO,LNID", [("PurchaseOrderEntry", "detail")], ["UPMJ"]),
    ("F4201", "SH", "DOCO,DCTO,KCOO", [("SalesOrderEntry", "header")], ["UPMJ"]),
    ("F4211", "SD", "DOCO,DCTO,KCOO,LNID", [("SalesOrderEntry", "detail")], ["UPMJ"]),
    ("F4006", "OA", "DOCO,DCTO,KCOO,ANTY", [("OrderAddress", "record")], []),
    ("F4101", "IM", "ITM", [], ["ITM", "LITM", "AITM", "DSC1", "DSC2", "UOM", "LNTY", "UPMJ"]),
    ("F4102", "IB", "ITM,MCU", [], ["ITM", "MCU", "LOCN", "UPRC", "UNCS"]),
    ("F0006", "MC", "MCU", [], ["MCU", "CO", "DL01"]),
    ("F0010", "CC", "CO", [], ["CO", "NAME"]),
    ("F9860", "SI", "OBNM", [], ["OBNM", "MD", "FUNO", "SY"]),
]
VIEWS = [
    ("V4301JB", "F4311", "F4301", "DOCO,DCTO,KCOO,SFXO", "PurchaseOrderEntry"),
    ("V4201C", "F4211", "F4201", "DOCO,DCTO,KCOO", "SalesOrderEntry"),
    ("V4101A", "F4102", "F4101", "ITM", None),
]


# The stand-in's own tables; no JDB_Open* reaches them.
SCHEMA = """CREATE TABLE OWS_DD(DTAI TEXT PRIMARY KEY, OWTP INTEGER NOT NULL, DTAS INTEGER NOT NULL,
  CDEC INTEGER NOT NULL, LNAM TEXT NOT NULL UNIQUE);
CREATE TABLE OWS_TABLE(OBNM TEXT PRIMARY KEY, PREFIX TEXT NOT NULL, PKEY TEXT NOT NULL);
CREATE TABLE OWS_TABLECOL(OBNM TEXT NOT NULL REFERENCES OWS_TABLE, SEQ INTEGER NOT NULL,
  DTAI TEXT NOT NULL REFERENCES OWS_DD, PRIMARY KEY(OBNM, SEQ));
CREATE TABLE OWS_VIEW(VIEW TEXT PRIMARY KEY, BASE TEXT NOT NULL, JOINED TEXT NOT NULL, JOINKEY TEXT NOT NULL);
CREATE TABLE OWS_VIEWCOL(VIEW TEXT NOT NULL REFERENCES OWS_VIEW, SEQ INTEGER NOT NULL, TBLE TEXT NOT NULL,
  DTAI TEXT NOT NULL REFERENCES OWS_DD, INST INTEGER NOT NULL, PRIMARY KEY(VIEW, SEQ));
CREATE TABLE OWS_USER(USER TEXT PRIMARY KEY, PASSWORD TEXT NOT NULL, ENVS TEXT NOT NULL, LOCKED INTEGER NOT NULL);
CREATE TABLE OWS_WORK(CTID TEXT NOT NULL, JOBS INTEGER NOT NULL, KIND TEXT NOT NULL CHECK(KIND IN ('H','L')),
  SEQ INTEGER NOT NULL, ACTION TEXT NOT NULL, BODY BLOB NOT NULL, PRIMARY KEY(CTID, JOBS, KIND, SEQ));
CREATE TABLE OWS_NEXTNUM(KIND TEXT PRIMARY KEY, NEXT INTEGER NOT NULL);
CREATE TABLE OWS_FAULT(POINT TEXT NOT NULL, ARG TEXT NOT NULL DEFAULT '', SKIP INTEGER NOT NULL DEFAULT 0,
  COUNT INTEGER NOT NULL DEFAULT 1);
"""


def sql_text(s):
    return "'" + s.replace("'", "''") + "'"


def write_metadata(dd, groups):
    out = ["-- Data dictionary, table and view layouts of the stand-in.",
           "-- Generated by tools/gen_layout.py from data/modules.txt and data/dd.txt.",
           "-- The library creates the data tables and views from these rows.", "",
           SCHEMA]
    for a in sorted(dd):
        t, size, dec, ln = dd[a]
        out.append(f"INSERT INTO OWS_DD VALUES({sql_text(a)},{t},{size},{dec},{sql_text(ln)});")
    table_cols = {}
    for (name, prefix, key, takes, extra) in TABLES:
        cols = []
        for (m, part) in takes:
            for (gm, obj, table, gpart, rows) in groups:
                if gm == m and gpart == part:
                    cols += [a for (_, _, a) in rows if a != "-"]
        cols += extra
        seen = []
        for a in cols:
            if a not in seen:
                if a not in dd:
                    sys.exit(f"{name}.{a} not in the data dictionary")
                seen.append(a)
        for k in key.split(","):
            if k not in seen:
                sys.exit(f"{name}: key {k} is not a column")
        table_cols[name] = seen
        out.append(f"INSERT INTO OWS_TABLE VALUES({sql_text(name)},{sql_text(prefix)},{sql_text(key)});")
        for i, a in enumerate(seen):
            out.append(f"INSERT INTO OWS_TABLECOL VALUES({sql_text(name)},{i},{sql_text(a)});")
    for (view, base, joined, key, module) in VIEWS:
        out.append(f"INSERT INTO OWS_VIEW VALUES({sql_text(view)},{sql_text(base)},{sql_text(joined)},{sql_text(key)});")
        pairs = []
        if module:
            for (gm, obj, table, part, rows) in groups:
                if gm == module:
                    pairs += [(table, a) for (_, _, a) in rows if a != "-"]
            pairs += [(joined, "UPMJ"), (base, "UPMJ")]
        else:
            pairs = [(base, a) for a in table_cols[base]] + [(joined, a) for a in table_cols[joined]]
        seen = []
        for p in pairs:
            if p not in seen:
                seen.append(p)
        for i, (t, a) in enumerate(seen):
            out.append(f"INSERT INTO OWS_VIEWCOL VALUES({sql_text(view)},{i},{sql_text(t)},{sql_text(a)},0);")
    open(os.path.join(ROOT, "data", "metadata.sql"), "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
