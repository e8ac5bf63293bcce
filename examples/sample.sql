-- The sample database of the example reports: departments, employees and
-- their orders. For SQLite:  sqlite3 sample.db < sample.sql
PRAGMA foreign_keys = ON;

DROP TABLE IF EXISTS sales;
DROP TABLE IF EXISTS badges;
DROP TABLE IF EXISTS orders;
DROP TABLE IF EXISTS employees;
DROP TABLE IF EXISTS departments;

CREATE TABLE departments (
    dept_id   INTEGER PRIMARY KEY,
    name      VARCHAR(30) NOT NULL,
    location  VARCHAR(30),
    budget    DECIMAL(12,2)
);

CREATE TABLE employees (
    emp_id      INTEGER PRIMARY KEY,
    first_name  VARCHAR(20) NOT NULL,
    last_name   VARCHAR(30) NOT NULL,
    dept_id     INTEGER REFERENCES departments(dept_id),
    title       VARCHAR(30),
    hire_date   DATE NOT NULL,
    salary      DECIMAL(10,2) NOT NULL,
    bonus_pct   DECIMAL(5,2),
    manager_id  INTEGER REFERENCES employees(emp_id),
    active      INTEGER NOT NULL DEFAULT 1,
    gender      CHAR(1),
    email       VARCHAR(60)
);

-- Name badges: the name as printed on the badge (in its own script), the
-- photo and the signature (binary documents, not filled here).
CREATE TABLE badges (
    emp_id      INTEGER PRIMARY KEY REFERENCES employees(emp_id),
    badge_name  VARCHAR(60) NOT NULL,
    photo       BYTEA,
    signature   BYTEA
);

-- Sales per region and quarter (the crosstab example): one line per sale.
CREATE TABLE sales (
    sale_id   INTEGER PRIMARY KEY,
    region    VARCHAR(20) NOT NULL,
    quarter   CHAR(2) NOT NULL,
    product   VARCHAR(20) NOT NULL,
    amount    DECIMAL(10,2) NOT NULL
);

CREATE TABLE orders (
    order_id      INTEGER PRIMARY KEY,
    emp_id        INTEGER NOT NULL REFERENCES employees(emp_id),
    customer      VARCHAR(40) NOT NULL,
    order_date    DATETIME NOT NULL,
    shipped_date  DATETIME,
    amount        DECIMAL(10,2) NOT NULL,
    status        CHAR(1) NOT NULL
);

INSERT INTO departments VALUES
    (10, 'Administration', 'Boston', 250000.00),
    (20, 'Sales', 'Chicago', 480000.00),
    (30, 'Engineering', 'Denver', 910000.00),
    (40, 'Support', 'Denver', 175000.50),
    (50, 'Research', NULL, NULL);

INSERT INTO employees VALUES
    (101, 'Alice', 'Moreau', 10, 'Director', '2011-03-14', 98000.00, 12.50, NULL, 1, 'F', 'alice.moreau@example.com'),
    (102, 'Bernard', 'Okafor', 10, 'Office manager', '2015-07-01', 52000.00, NULL, 101, 1, 'M', NULL),
    (103, 'Chloe', 'Lindqvist', 10, 'Accountant', '2019-01-21', 61500.50, 5.00, 101, 1, 'F', 'chloe.l@example.com'),
    (201, 'Daniel', 'Reyes', 20, 'Sales lead', '2012-09-03', 87000.00, 15.00, 101, 1, 'M', 'd.reyes@example.com'),
    (202, 'Emma', 'Novak', 20, 'Account executive', '2016-04-18', 64000.00, 10.00, 201, 1, 'F', 'emma.novak@example.com'),
    (203, 'Farid', 'Haddad', 20, 'Account executive', '2018-11-05', 61000.00, 10.00, 201, 1, 'M', NULL),
    (204, 'Grace', 'Whitfield', 20, 'Sales assistant', '2021-02-01', 41000.00, NULL, 201, 0, 'F', 'grace.w@example.com'),
    (205, 'Hiro', 'Tanaka', 20, 'Account executive', '2022-06-13', 58500.00, 7.50, 201, 1, 'M', 'hiro.t@example.com'),
    (301, 'Ines', 'Carvalho', 30, 'Engineering manager', '2010-05-24', 121000.00, 10.00, 101, 1, 'F', 'ines.c@example.com'),
    (302, 'Jonas', 'Berg', 30, 'Senior engineer', '2013-08-12', 104500.00, 8.00, 301, 1, 'M', 'jonas.berg@example.com'),
    (303, 'Kavya', 'Iyer', 30, 'Engineer', '2017-10-30', 89000.00, 6.00, 301, 1, 'F', 'kavya.iyer@example.com'),
    (304, 'Liam', 'O''Brien', 30, 'Engineer', '2020-03-09', 82000.00, 6.00, 301, 1, 'M', NULL),
    (305, 'Mei', 'Zhang', 30, 'Engineer', '2023-01-16', 78000.00, NULL, 302, 1, 'F', 'mei.zhang@example.com'),
    (306, 'Noah', 'Fischer', 30, 'Intern', '2024-06-03', 32000.00, NULL, 302, 0, 'M', NULL),
    (401, 'Olga', 'Petrov', 40, 'Support lead', '2014-02-17', 67000.00, 5.00, 101, 1, 'F', 'olga.p@example.com'),
    (402, 'Pablo', 'Serrano', 40, 'Support agent', '2019-09-09', 45500.00, NULL, 401, 1, 'M', 'pablo.s@example.com'),
    (403, 'Quinn', 'Adeyemi', 40, 'Support agent', '2022-11-28', 43750.25, NULL, 401, 1, NULL, NULL),
    (501, 'Rosa', 'Klein', 50, 'Researcher', '2016-12-05', 95500.00, 9.00, 101, 1, 'F', 'rosa.klein@example.com'),
    (502, 'Samuel', 'Dubois', NULL, 'Consultant', '2024-09-02', 70000.00, NULL, NULL, 1, 'M', NULL);

INSERT INTO orders VALUES
    (5001, 201, 'Northwind Traders', '2024-01-08 09:15:00', '2024-01-10 14:00:00', 12500.00, 'S'),
    (5002, 202, 'Blue Harbor Inc.', '2024-01-19 11:02:00', '2024-01-24 10:30:00', 3420.50, 'S'),
    (5003, 203, 'Cedar & Pine', '2024-02-02 16:45:00', NULL, 780.00, 'C'),
    (5004, 202, 'Northwind Traders', '2024-02-14 08:30:00', '2024-02-16 09:00:00', 9875.25, 'S'),
    (5005, 205, 'Lumen Optics', '2024-03-01 13:20:00', '2024-03-05 15:10:00', 15200.00, 'S'),
    (5006, 201, 'Atlas Freight', '2024-03-11 10:00:00', NULL, 22150.75, 'O'),
    (5007, 204, 'Cedar & Pine', '2024-03-22 14:05:00', '2024-03-28 11:45:00', 1250.00, 'S'),
    (5008, 203, 'Silverline Foods', '2024-04-03 09:40:00', '2024-04-04 16:20:00', 4600.00, 'S'),
    (5009, 205, 'Blue Harbor Inc.', '2024-04-17 12:12:00', NULL, 6300.40, 'O'),
    (5010, 202, 'Lumen Optics', '2024-05-06 15:55:00', '2024-05-09 09:30:00', 8890.00, 'S'),
    (5011, 201, 'Silverline Foods', '2024-05-20 10:25:00', NULL, 310.99, 'C'),
    (5012, 203, 'Atlas Freight', '2024-06-04 08:05:00', '2024-06-06 13:00:00', 17600.00, 'S'),
    (5013, 205, 'Northwind Traders', '2024-06-18 17:30:00', '2024-06-21 10:00:00', 5120.00, 'S'),
    (5014, 202, 'Cedar & Pine', '2024-07-02 09:00:00', NULL, 2045.60, 'O'),
    (5015, 201, 'Lumen Optics', '2024-07-15 11:11:00', '2024-07-17 14:40:00', 11000.00, 'S'),
    (5016, 203, 'Blue Harbor Inc.', '2024-08-01 13:45:00', '2024-08-02 08:15:00', 960.00, 'S'),
    (5017, 205, 'Atlas Freight', '2024-08-19 10:30:00', NULL, 14375.00, 'O'),
    (5018, 202, 'Silverline Foods', '2024-09-03 15:00:00', '2024-09-06 12:00:00', 7250.80, 'S'),
    (5019, 201, 'Cedar & Pine', '2024-09-24 09:20:00', '2024-09-25 10:10:00', 3999.99, 'S'),
    (5020, 203, 'Northwind Traders', '2024-10-07 14:35:00', NULL, 6600.00, 'O');

INSERT INTO badges (emp_id, badge_name) VALUES
    (101, 'Alice Moreau'),
    (103, 'Chloé Lindqvist'),
    (203, 'فريد حداد'),
    (205, '田中 ヒロ'),
    (303, 'Kavya Iyer ✨'),
    (305, '张美 Mei'),
    (401, 'Ольга Петрова'),
    (402, 'Pablo Serrano 🎧'),
    (501, 'Rosa Klein'),
    (502, 'Samuel Dubois');

INSERT INTO sales VALUES
    (1, 'North', 'Q1', 'Pens', 974.04),
    (2, 'North', 'Q2', 'Ink', 1357.75),
    (3, 'North', 'Q3', 'Folders', 770.86),
    (4, 'North', 'Q3', 'Folders', 1677.31),
    (5, 'North', 'Q4', 'Paper', 2280.23),
    (6, 'South', 'Q1', 'Ink', 2401.75),
    (7, 'South', 'Q1', 'Folders', 1000.85),
    (8, 'South', 'Q1', 'Folders', 295.29),
    (9, 'South', 'Q2', 'Paper', 676.30),
    (10, 'South', 'Q2', 'Paper', 1491.82),
    (11, 'South', 'Q2', 'Folders', 375.49),
    (12, 'South', 'Q3', 'Folders', 414.88),
    (13, 'South', 'Q3', 'Paper', 1349.41),
    (14, 'South', 'Q3', 'Folders', 1555.26),
    (15, 'South', 'Q4', 'Paper', 1518.93),
    (16, 'South', 'Q4', 'Ink', 632.19),
    (17, 'East', 'Q1', 'Paper', 1765.43),
    (18, 'East', 'Q1', 'Folders', 1098.43),
    (19, 'East', 'Q2', 'Folders', 1683.27),
    (20, 'East', 'Q3', 'Folders', 62.51),
    (21, 'East', 'Q3', 'Ink', 142.98),
    (22, 'East', 'Q4', 'Pens', 1364.37),
    (23, 'East', 'Q4', 'Folders', 1869.53),
    (24, 'West', 'Q1', 'Pens', 1510.48),
    (25, 'West', 'Q1', 'Pens', 806.62),
    (26, 'West', 'Q1', 'Ink', 795.06),
    (27, 'West', 'Q2', 'Ink', 974.23),
    (28, 'West', 'Q2', 'Folders', 58.49),
    (29, 'West', 'Q3', 'Paper', 420.04),
    (30, 'West', 'Q3', 'Folders', 156.53),
    (31, 'West', 'Q3', 'Paper', 739.65),
    (32, 'West', 'Q4', 'Folders', 686.27),
    (33, 'Central', 'Q2', 'Pens', 394.94),
    (34, 'Central', 'Q3', 'Pens', 311.33),
    (35, 'Central', 'Q3', 'Ink', 723.10),
    (36, 'Central', 'Q3', 'Paper', 552.30),
    (37, 'Central', 'Q4', 'Pens', 658.63),
    (38, 'Central', 'Q4', 'Paper', 1515.77),
    (39, 'Central', 'Q4', 'Pens', 73.14);
