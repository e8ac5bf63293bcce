-- Values that text output must not cut or change: a NUL inside a text,
-- binary data, a backslash; a long column's text that is no whole number.
CREATE TABLE odd (id INTEGER, t TEXT, b BLOB, n TEXT, since TEXT);
INSERT INTO odd VALUES (1, 'ab' || char(0) || 'cd', x'00FF41C3', '4', '2024-01-01 00:00:00');
INSERT INTO odd VALUES (2, 'x\y', x'E282AC', '12', '2024-01-02');
INSERT INTO odd VALUES (3, 'gone', NULL, '-7', '2023-12-31 23:59:59');
INSERT INTO odd VALUES (4, 'fraction', NULL, '4.7', '2022-06-01');
