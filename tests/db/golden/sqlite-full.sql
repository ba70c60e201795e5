-- Label numbers of the columns a0, ... (antecedents) and s0, ... (succedents):
-- a0: 0 sm, 1 me, 2 bi
-- a1: 0 sm, 1 me, 2 bi
-- a2: 0 sm, 1 me, 2 bi
-- s0: 0 sm, 1 me, 2 bi
-- s1: 0 ze
WITH record_values AS (
  SELECT
    CAST("a" AS REAL) AS a0,
    CAST("b""c" AS REAL) AS a1,
    CAST("d`e" AS REAL) AS a2,
    CAST("s" AS REAL) AS s0,
    CAST("flat" AS REAL) AS s1,
    row_number() OVER (ORDER BY rowid) AS record
  FROM "t""; DROP TABLE x; --"
  WHERE "a" IS NOT NULL AND "b""c" IS NOT NULL AND "d`e" IS NOT NULL AND "s" IS NOT NULL AND "flat" IS NOT NULL
),
labelled AS (
  SELECT
    CASE WHEN a0 <= 2.5000001192092896E+00 THEN CASE WHEN a0 < 1.5E+00 THEN 0 ELSE 1 END ELSE 2 END AS a0,
    CASE WHEN a1 <= 2.5000001192092896E+00 THEN CASE WHEN a1 < 1.5E+00 THEN 0 ELSE 1 END ELSE 2 END AS a1,
    CASE WHEN a2 <= 2.5000001192092896E+00 THEN CASE WHEN a2 < 1.5E+00 THEN 0 ELSE 1 END ELSE 2 END AS a2,
    CASE WHEN s0 <= 2.5000001192092896E+00 THEN CASE WHEN s0 < 1.5E+00 THEN 0 ELSE 1 END ELSE 2 END AS s0,
    0 AS s1,
    record
  FROM record_values
)
SELECT a0, a1, a2, s0, s1, count(*) AS n, min(record) AS first_record
FROM labelled
GROUP BY a0, a1, a2, s0, s1
ORDER BY first_record
