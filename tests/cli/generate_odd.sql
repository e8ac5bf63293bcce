-- A table whose names and values hold quotes, tildes and line ends.
CREATE TABLE "odd""t~x" ("a""b" INTEGER PRIMARY KEY, "c~d" TEXT, "e
f" VARCHAR(12));
INSERT INTO "odd""t~x" VALUES (1, 'say "hi" ~', 'two
lines');
INSERT INTO "odd""t~x" VALUES (2, '~"~', NULL);
