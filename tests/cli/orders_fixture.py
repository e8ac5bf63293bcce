# The small report over the sample database's orders that the refusal tests
# break one place at a time.

REPORT = """release 10;
lorvantine(units=1)
summary(height=20)
table(column=(type=long key=yes name=order_id dbname="orders.order_id")
 column=(type=datetime name=order_date dbname="orders.order_date")
 column=(type=decimal(2) name=amount dbname="orders.amount")
 retrieve="SELECT order_id, order_date, amount FROM orders"{table})
column(band=detail id=1 x="1" y="1" height="10" width="50"{detail})
column(band=detail id=3 x="60" y="1" height="10" width="50")
{element}
"""


def orders_report(path, table="", detail="", element=""):
    """Writes the report with what the table, its first column and the
    elements after them gain (line 10 holds the element), and returns the
    path."""
    with open(path, "w") as f:
        f.write(REPORT.format(table=table, detail=detail, element=element))
    return path
