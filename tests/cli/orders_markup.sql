-- Orders whose customers are written as markup would be: entity and
-- character references, every character XML escapes, the end of a CDATA
-- section and a formatting element. Added to the sample database.
INSERT INTO orders VALUES (5101, 201, '&amp;', '2024-10-01 09:00:00', NULL, 10.50, 'O');
INSERT INTO orders VALUES (5102, 202, '&#65;', '2024-10-02 09:30:00', NULL, 20.00, 'O');
INSERT INTO orders VALUES (5103, 203, '<>&"'' ]]>', '2024-10-03 10:00:00', '2024-10-04 11:00:00', 30.25, 'S');
INSERT INTO orders VALUES (5104, 204, '<fo:page-number/>', '2024-10-05 11:15:00', NULL, 40.00, 'C');
