-- The database of the command-line run tests: every value kind, a quote
-- inside a text and a row of nulls.
CREATE TABLE items (id INTEGER, name TEXT, price DECIMAL(10,2), born DATE);
INSERT INTO items VALUES (1, 'apple', 1.25, '2024-02-29');
INSERT INTO items VALUES (2, 'pear''s', 3.5, NULL);
INSERT INTO items VALUES (3, NULL, NULL, NULL);
INSERT INTO items VALUES (4, 'plum', 0.75, '1999-12-31');
