#!/usr/bin/env python3
"""gwsh driven as a process: -c, piped scripts and script files, exit
codes, the error messages of bad input, and (with the SQLite connector)
CSV in and out, a byte-identical round trip and text in many scripts.

Each test gets an install directory of its own (qar.ini, the character
services, the connectors under test) named by VESKO_CONNECTOR_INIT.

    gwsh_process_test.py --gwsh PATH --charsvc LIB --tlb FILE
                         --connector NAME=PATH ... [unittest options]
"""
import argparse
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


class GwshCase(unittest.TestCase):
    connectors = ()

    def setUp(self):
        missing = [c for c in self.connectors if c not in ARGS.connector]
        if missing:
            self.skipTest("connector not built: " + ", ".join(missing))
        self.dir = tempfile.mkdtemp(prefix="gwsh-test-")
        self.addCleanup(shutil.rmtree, self.dir)
        vesko = os.path.join(self.dir, "vesko")
        os.mkdir(vesko)
        with open(os.path.join(vesko, "qar.ini"), "w") as f:
            f.write("[Configuration]\nDirectory=%s/\n" % vesko)
        os.symlink(ARGS.charsvc, os.path.join(vesko, os.path.basename(ARGS.charsvc)))
        os.symlink(ARGS.tlb, os.path.join(vesko, "gwci2.tlb"))
        for name, path in ARGS.connector.items():
            os.symlink(path, os.path.join(vesko, "n%s.gwx" % name))
        self.env = dict(os.environ, VESKO_CONNECTOR_INIT=os.path.join(vesko, "qar.ini"),
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=self.dir)

    def gwsh(self, *args, stdin=None):
        """Runs gwsh; answers (exit status, stdout, stderr) as text."""
        done = subprocess.run([ARGS.gwsh, *args], input=(stdin or "").encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=self.env, cwd=self.dir, timeout=120)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class Shell(GwshCase):
    """What needs no back end: the test connector stands in."""
    connectors = ("testconn",)

    def test_list_names_connectors_with_their_labels(self):
        rc, out, err = self.gwsh("--list")
        self.assertEqual(rc, 0, err)
        self.assertRegex(out, r"testconn\s+\|\s+Test connector")

    def test_command_line_properties_and_csv_output(self):
        rc, out, err = self.gwsh("testconn", "Retries=3", "-c", "properties", "--format", "csv")
        self.assertEqual(rc, 0, err)
        self.assertIn("Retries,Int,3\n", out)
        self.assertIn("IsConnected,Int,1\n", out)

    def test_bad_property_name_changes_nothing(self):
        script = "connect testconn Retries=4\nset Retries=5 Bogus=1\nproperties\n"
        rc, out, err = self.gwsh("--format", "csv", stdin=script)
        self.assertEqual(rc, 1)
        self.assertIn("gwsh: connector 'testconn' has no property 'Bogus'", err)
        self.assertIn("Retries,Int,4\n", out)

    def test_unknown_connector_gets_the_runtime_message(self):
        rc, out, err = self.gwsh("nosuch", "-c", "status")
        self.assertNotEqual(rc, 0)
        self.assertIn("Error: Cannot load Connector GWX Library 'nosuch'", err)
        # The shell went on to the command, which shows the same status.
        self.assertIn("12559", out)

    def test_piped_script_goes_on_after_a_failure_without_a_prompt(self):
        script = "# comment\nconnect testconn\nnosuchcommand\nset Scratch=\"after the failure\"\n" \
                 "format csv\nproperties\n"
        rc, out, err = self.gwsh(stdin=script)
        self.assertEqual(rc, 1)
        self.assertIn("gwsh: no command 'nosuchcommand'", err)
        self.assertIn("Scratch,Text,after the failure\n", out)
        self.assertNotIn("gwsh>", out + err)

    def test_exit_status_of_scripts_and_commands(self):
        cases = [
            (["-c", "help"], 0),
            (["-c", "help", "-c", "nosuch"], 1),
            (["-c", "select t"], 1),              # no connection
            (["testconn", "-c", "set Retries=7"], 0),
            (["-c", "connect testconn Retries=2"], 0),
            (["-c", "connect testconn Name=x"], 1),      # read-only property
            (["-c", "format xml"], 1),
            (["--format", "xml"], 2),
        ]
        for args, status in cases:
            rc, out, err = self.gwsh(*args)
            self.assertEqual(rc, status, "%s: %s" % (args, err))
        script = self.write("ok.gwsh", "connect testconn\nset Retries=1\n")
        self.assertEqual(self.gwsh("-f", script)[0], 0)
        script = self.write("bad.gwsh", "connect testconn\nset Retries=\"x\n")
        rc, _, err = self.gwsh("-f", script)
        self.assertEqual(rc, 1)
        self.assertIn("is not closed", err)


class Sqlite(GwshCase):
    """End to end against a fresh SQLite file."""
    connectors = ("sqlite",)

    def shell(self, *commands, fmt="csv", expect=0):
        args = ["sqlite", "Database=" + self.path("t.db"), "--format", fmt]
        for c in commands:
            args += ["-c", c]
        rc, out, err = self.gwsh(*args)
        self.assertEqual(rc, expect, err)
        return out, err

    def create(self, columns="id INTEGER PRIMARY KEY, name TEXT, note TEXT, price NUMERIC(10,2)"):
        self.shell("execute CREATE TABLE t (%s)" % columns)

    def test_round_trip_csv_table_csv_is_byte_identical(self):
        self.create("id INTEGER PRIMARY KEY, name TEXT, note TEXT")
        rows = ["id,name,note"]
        for i in range(1, 3001):
            rows.append('%d,name %d,"a, ""quoted""\nnote"' % (i, i) if i % 7 == 0 else
                        "%d,Иван 東京 %d," % (i, i) if i % 5 == 0 else
                        '%d,"",x%d' % (i, i))
        source = self.write("in.csv", "\n".join(rows) + "\n")
        out, err = self.shell("load t " + source, "export t " + self.path("out.csv"), fmt="table")
        self.assertIn("3000 records inserted", out)
        self.assertIn("3000 records exported", out)
        self.assertNotIn("\r", err)  # no progress bar when stderr is no terminal
        self.assertEqual(self.read("out.csv"), self.read("in.csv"))

    def test_select_shows_types_null_and_text_faithfully(self):
        self.create()
        self.shell("insert t id=1 name=Иван note=NULL price=12.5",
                   "insert t id=2 name=東京 note=\"\" price=-0.25")
        out, _ = self.shell("select t", fmt="json")
        self.assertEqual(out.splitlines(), [
            "[",
            ' {"id": 1, "name": "Иван", "note": null, "price": 12.5},',
            ' {"id": 2, "name": "東京", "note": "", "price": -0.25}',
            "]"])
        out, _ = self.shell("select t id=2")
        self.assertEqual(out.splitlines()[1:], ['2,東京,"",-0.25'])

    def test_execute_shows_rows_or_the_count_changed(self):
        self.create("id INTEGER PRIMARY KEY, name TEXT")
        out, _ = self.shell("insert t id=1 name=a", "insert t id=2 name=b",
                            "execute UPDATE t SET name = 'z' WHERE id >= 1",
                            "execute CREATE TABLE u (a)", fmt="table")
        self.assertEqual(out.splitlines()[-2:], ["2 records changed", "0 records changed"])
        out, _ = self.shell("execute SELECT id * 10 AS tens, name FROM t ORDER BY id")
        self.assertEqual(out.splitlines(), ["tens,name", "10,z", "20,z"])
        # The rows of an executed statement page like a select's.
        rc, out, err = self.gwsh("sqlite", "Database=" + self.path("t.db"), "--page-size", "1",
                                 "-c", "execute SELECT name FROM t", "-c", "fetch")
        self.assertEqual(rc, 0, err)
        # (The end shows only on the next fetch: SQLite does not count rows.)
        self.assertEqual(out.splitlines()[:7],
                         ["name", "----", "z", "(more records: fetch)", "name", "----", "z"])

    def test_update_and_remove_by_key(self):
        self.create()
        self.shell("insert t id=1 name=a", "insert t id=2 name=b",
                   "update t name=changed where id=2", "remove t id=1")
        out, _ = self.shell("select t")
        self.assertEqual(out.splitlines()[1:], ["2,changed,,"])

    def test_malformed_csv_line_is_named_and_changes_nothing(self):
        self.create("id INTEGER PRIMARY KEY, name TEXT")
        self.write("bad.csv", "id,name\n1,a\n2,b\n3,\"open\n")
        self.write("short.csv", "id,name\n1,a\n2\n")
        for name, message in (("bad.csv", "line 4: a quoted field is not closed"),
                              ("short.csv", "line 3: 1 fields where the header has 2")):
            out, err = self.shell("load t " + self.path(name), expect=1)
            self.assertIn(message, err)
        out, _ = self.shell("select t")
        self.assertEqual(out.splitlines()[1:], [])

    def test_failing_window_of_a_load_takes_back_the_whole_load(self):
        self.create("id INTEGER PRIMARY KEY, name TEXT")
        self.shell("insert t id=1 name=before")
        # 5000 records: the duplicate key is in the third window of 2000.
        rows = ["id,name"] + ["%d,n" % i for i in range(2, 5002)]
        rows[4500] = "1,duplicate"
        source = self.write("dup.csv", "\n".join(rows) + "\n")
        out, err = self.shell("load t " + source, expect=1)
        self.assertIn("UNIQUE constraint failed: t.id", err)
        self.assertIn("the records from line 4002 on failed; nothing was inserted", err)
        out, _ = self.shell("select t")
        self.assertEqual(out.splitlines()[1:], ["1,before"])
        # Without autocommit the windows before the failing one wait in the
        # transaction, for the user to commit.
        out, err = self.shell("autocommit off", "load t " + source,
                              "execute SELECT count(*) AS n FROM t", "commit", expect=1)
        self.assertIn("those before wait in the open transaction", err)
        self.assertEqual(out.splitlines()[-2:], ["n", "4001"])
        out, _ = self.shell("execute SELECT count(*) AS n FROM t")
        self.assertEqual(out.splitlines(), ["n", "4001"])

    def test_bad_property_name_connects_to_nothing(self):
        rc, out, err = self.gwsh("sqlite", "Database=" + self.path("new.db"), "Databse=x",
                                 "-c", "tables")
        self.assertEqual(rc, 1)
        self.assertIn("gwsh: connector 'sqlite' has no property 'Databse'", err)
        self.assertFalse(os.path.exists(self.path("new.db")))

    def test_failing_statement_prints_the_composed_message_and_goes_on(self):
        self.create("id INTEGER PRIMARY KEY")
        out, err = self.shell("execute SELECT * FROM nosuch", "insert t id=1", "select t", expect=1)
        self.assertIn("Error", err)
        self.assertIn("nosuch", err)
        self.assertEqual(out.splitlines()[-1], "1")

    def test_catalog_lists_tables_and_fields(self):
        self.create()
        out, _ = self.shell("tables")
        self.assertEqual(list(csv.reader(io.StringIO(out))), [
            ["OBJ_CATEGORY", "OBJ_TYPE", "DEFINITION"],
            ["t", "table", "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, note TEXT, price NUMERIC(10,2))"]])
        out, _ = self.shell("fields t")
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual(rows[0][:3], ["COLUMN_NAME", "GWTYPE", "DECLARED_TYPE"])
        self.assertEqual([(r[0], r[2]) for r in rows[1:]],
                         [("id", "INTEGER"), ("name", "TEXT"), ("note", "TEXT"), ("price", "NUMERIC(10,2)")])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--gwsh", required=True)
    parser.add_argument("--charsvc", required=True)
    parser.add_argument("--tlb", required=True)
    parser.add_argument("--connector", action="append", default=[])
    ARGS, rest = parser.parse_known_args()
    ARGS.connector = dict(c.split("=", 1) for c in ARGS.connector)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
