# values whose descriptions are known: 0 ze, 2 ex sm, 40 me, 50 vr bi, 100 ex bi
x y z t
2 100 0 100
2 100 40 100
2 100 0 2
40 40 0 40
2 100 2 100
40 40 0 40
100 0 0 2
2 100 0 50
40 40 0 100
100 0 0 2
2 100 0 50
