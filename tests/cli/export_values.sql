-- Values each exported format must carry unchanged: quotes, the field and
-- line separators, text other programs would take for a formula, letters
-- outside ASCII, nulls, fractions, negative numbers, dates and times.
CREATE TABLE vals (id INTEGER, name TEXT, amount REAL, price TEXT, day TEXT, at TEXT, note TEXT);
INSERT INTO vals VALUES (1, 'O''Neil, Jr.', 2.5, '12.34', '2024-02-29', '2024-01-31 10:20:30', 'say "hi"');
INSERT INTO vals VALUES (2, 'tab' || char(9) || 'here', -0.5, '-0.01', '1999-12-31', '2000-01-01 00:00:00', ';semi');
INSERT INTO vals VALUES (3, 'two' || char(13) || char(10) || 'lines', 1234567.125, '1000.00', '2000-01-01', '2024-06-30 08:00:00', NULL);
INSERT INTO vals VALUES (4, 'Zoë €', NULL, NULL, NULL, NULL, '=1+1');
INSERT INTO vals VALUES (5, NULL, 0, '0.00', '2024-01-01', '1970-01-01 00:00:01', '"lead');
