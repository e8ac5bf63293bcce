-- The rows of the nested reports of this folder: departments, their staff
-- and projects, the staff's orders and the orders' lines.
CREATE TABLE departments (dept_id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE employees (emp_id INTEGER PRIMARY KEY, dept_id INTEGER, name TEXT);
CREATE TABLE orders (order_id INTEGER PRIMARY KEY, emp_id INTEGER, customer TEXT);
CREATE TABLE lines (line_id INTEGER PRIMARY KEY, order_id INTEGER, item TEXT, qty INTEGER);
CREATE TABLE projects (proj_id INTEGER PRIMARY KEY, dept_id INTEGER, title TEXT);
INSERT INTO departments VALUES (1, 'Office'), (2, 'Sales'), (3, 'Empty');
INSERT INTO employees VALUES (11, 1, 'Ann'), (12, 2, 'Bob'), (13, 2, 'Cid'), (14, 1, 'Dee');
INSERT INTO orders VALUES (101, 11, 'Acme'), (102, 12, 'Bolt'), (103, 12, 'Crane'), (104, 13, 'Dyne');
INSERT INTO lines VALUES (1001, 101, 'nuts', 5), (1002, 101, 'bolts', 7), (1003, 102, 'gears', 2),
                         (1004, 104, 'cogs', 9);
INSERT INTO projects VALUES (201, 1, 'Filing'), (202, 2, 'Fair'), (203, 2, 'Catalogue');
