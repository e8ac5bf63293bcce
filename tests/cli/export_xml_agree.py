#!/usr/bin/env python3
# XML export as its readers meet it. The sample database, with orders whose
# customers look like markup, is written by templates with attribute values,
# expressions and CDATA, by group templates and by bands; xmllint reads every
# document, finds each value as the database holds it and each group's
# values its own, and validates every document against the XML Schema
# (--schema) and the DTD (--dtdvalid) that --as xsd and --as dtd write for it.
import argparse
import os
import subprocess
import sys
from decimal import Decimal

from fresh_db import fresh_database

NIL = "@*[local-name()='nil']='true'"


def fail(message):
    sys.exit(message)


def run(command, expect=0):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != expect:
        fail("exit %d, expected %d: %s\n%s%s" % (done.returncode, expect, " ".join(command), done.stdout, done.stderr))
    return done


class Exporter:
    def __init__(self, cli, db):
        self.cli = cli
        self.db = db

    def write(self, report, kind, out, template=None, args=()):
        command = [self.cli, "export", report, "--db", "sqlite:" + self.db, "--as", kind, "--out", out, *args]
        if template:
            command += ["--template", template]
        done = run(command)
        # Nothing goes wrong quietly: a writer's complaint fails the export.
        if done.stderr:
            fail("%s: the export said on stderr:\n%s" % (" ".join(command), done.stderr))
        return out


def xpath(xmllint, path, expression):
    done = run([xmllint, "--nonet", "--xpath", expression, path])
    return done.stdout[:-1] if done.stdout.endswith("\n") else done.stdout


def check(what, got, expected):
    if got != expected:
        fail("%s: %r, expected %r" % (what, got, expected))


def money(value):
    return Decimal(str(value)).quantize(Decimal("0.01"))


def literal(text):
    """An XPath string literal of any text."""
    if "'" not in text:
        return "'%s'" % text
    if '"' not in text:
        return '"%s"' % text
    return "concat(%s)" % ", \"'\", ".join("'%s'" % part for part in text.split("'"))


def validate(xmllint, exporter, work, report, name, template=None, args=()):
    """--as xsd and --as dtd of the export validate its --as xml."""
    base = os.path.join(work, name)
    xml = exporter.write(report, "xml", base + ".xml", template, args)
    xsd = exporter.write(report, "xsd", base + ".xsd", template, args)
    dtd = exporter.write(report, "dtd", base + ".dtd", template, args)
    for option, schema in (("--schema", xsd), ("--dtdvalid", dtd)):
        done = subprocess.run([xmllint, "--nonet", "--noout", option, schema, xml], capture_output=True, text=True)
        if done.returncode != 0:
            with open(schema, "rb") as f:
                text = f.read()
            fail("%s %s does not validate %s:\n%s\n%r" % (option, schema, xml, done.stderr, text[:4000]))
    return xml


def main():
    parser = argparse.ArgumentParser()
    for name in ("cli", "xmllint", "sample", "markup", "report", "example", "values_sql", "values_report",
                 "template_report", "work"):
        parser.add_argument("--" + name.replace("_", "-"), required=True)
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)
    db = os.path.join(a.work, "orders.db")
    con = fresh_database(db, a.sample, a.markup)
    exporter = Exporter(a.cli, db)
    people = "SELECT e.first_name || ' ' || e.last_name AS who, o.order_id, o.status, o.customer, o.amount," \
             " o.shipped_date FROM orders o JOIN employees e ON e.emp_id = o.emp_id"
    orders = con.execute(people + " ORDER BY o.order_id").fetchall()

    # Values in attributes, text, expressions and CDATA arrive as the
    # database holds them, markup and all.
    doc = exporter.write(a.report, "xml", os.path.join(a.work, "orders.xml"), "orders")
    check("orders", xpath(a.xmllint, doc, "count(/orders/order)"), str(len(orders)))
    for who, order_id, _, customer, _, shipped in orders:
        at = "/orders/order[@id='%d']" % order_id
        check(at + "/@customer", xpath(a.xmllint, doc, "string(%s/@customer)" % at), customer)
        check(at + "/@note", xpath(a.xmllint, doc, "string(%s/@note)" % at), "for " + customer)
        check(at + " CDATA", xpath(a.xmllint, doc, "string(%s/text()[1])" % at) +
              xpath(a.xmllint, doc, "string(%s/text()[2])" % at), customer)
        check(at + "/who", xpath(a.xmllint, doc, "string(%s/who)" % at), who)
        check(at + "/shipped nil", xpath(a.xmllint, doc, "count(%s/shipped[%s])" % (at, NIL)),
              "1" if shipped is None else "0")
    check("Cedar & Pine", xpath(a.xmllint, doc, "count(/orders/order[@customer=%s])" % literal("Cedar & Pine")), "4")

    # A group template: each group's attribute and trailer values are its
    # own. Its marked element stands for the report's second group (the
    # status within a sales person); the total is the sales person's.
    doc = exporter.write(a.report, "xml", os.path.join(a.work, "people.xml"), "people")
    totals = con.execute("SELECT who, SUM(amount), COUNT(*) FROM (%s) GROUP BY who ORDER BY who" % people).fetchall()
    person_total = {who: total for who, total, _ in totals}
    states = con.execute("SELECT who, status, COUNT(*) FROM (%s) GROUP BY who, status ORDER BY who, status"
                         % people).fetchall()
    check("persons", xpath(a.xmllint, doc, "count(/people/person)"), str(len(states)))
    for i, (who, status, count) in enumerate(states, 1):
        at = "/people/person[%d]" % i
        for where in ("@name", "who", "who2"):
            check(at + "/" + where, xpath(a.xmllint, doc, "string(%s/%s)" % (at, where)), who)
        check(at + "/total", money(xpath(a.xmllint, doc, "string(%s/total)" % at)), money(person_total[who]))
        check(at + "/order", xpath(a.xmllint, doc, "count(%s/order)" % at), str(count))

    # Two levels under a path with content before and after it: the path's
    # closing values belong to its group, the root's closing value to all.
    doc = exporter.write(a.report, "xml", os.path.join(a.work, "book.xml"), "book")
    check("shelves", xpath(a.xmllint, doc, "count(/book/shelf)"), str(len(totals)))
    for i, (who, total, count) in enumerate(totals, 1):
        at = "/book/shelf[%d]" % i
        check(at + "/label", xpath(a.xmllint, doc, "string(%s/label)" % at), who)
        check(at + "/closing", money(xpath(a.xmllint, doc, "string(%s/closing)" % at)), money(total))
        states = con.execute("SELECT status, SUM(amount) FROM (%s) WHERE who = ? GROUP BY status ORDER BY status"
                             % people, (who,)).fetchall()
        check(at + " states", xpath(a.xmllint, doc, "count(%s/rack/state)" % at), str(len(states)))
        for j, (status, subtotal) in enumerate(states, 1):
            state = "%s/rack/state[%d]" % (at, j)
            check(state + "/@code", xpath(a.xmllint, doc, "string(%s/@code)" % state), status)
            check(state + "/subtotal", money(xpath(a.xmllint, doc, "string(%s/subtotal)" % state)), money(subtotal))
        check(at + "/rack/note", xpath(a.xmllint, doc, "string(%s/rack/note[last()])" % at), str(count))
    grand = con.execute("SELECT SUM(amount) FROM orders").fetchone()[0]
    check("/book/count", money(xpath(a.xmllint, doc, "string(/book/count)")), money(grand))

    # Every template's schema and DTD validate its document: group templates,
    # plain templates and band exports, with and without groups.
    for template in ("orders", "people", "book", "list", None):
        validate(a.xmllint, exporter, a.work, a.report, "valid_" + (template or "bands"), template)
    values = os.path.join(a.work, "values.db")
    fresh_database(values, a.values_sql)
    plain = Exporter(a.cli, values)
    for template in ("short", "people", None):
        validate(a.xmllint, plain, a.work, a.template_report, "plain_" + (template or "bands"), template)
    validate(a.xmllint, plain, a.work, a.values_report, "values")

    # The example's plain export agrees with its schema: date-times in the
    # XML Schema form, a null as xsi:nil.
    doc = validate(a.xmllint, exporter, a.work, a.example, "example", None, ("--arg", "since=2024-01-01"))
    row = "//*[order_id='5001']"
    check("order_date", xpath(a.xmllint, doc, "string(%s/order_date)" % row), "2024-01-08T09:15:00")
    unshipped = con.execute("SELECT COUNT(*) FROM orders WHERE shipped_date IS NULL").fetchone()[0]
    check("nil shipped dates", xpath(a.xmllint, doc, "count(//shipped_date[%s])" % NIL), str(unshipped))
    check("empty shipped dates", xpath(a.xmllint, doc, "count(//shipped_date[not(%s)][. = ''])" % NIL), "0")


if __name__ == "__main__":
    main()
