-- Two notes, the second of two million characters: matching it against a
-- pattern of 3,200 items takes more steps than one match may, fewer than a
-- pass over all rows has.
CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);
INSERT INTO notes VALUES (1, 'short y');
INSERT INTO notes VALUES (2, printf('%.*c', 2000000, 'x') || 'y');
