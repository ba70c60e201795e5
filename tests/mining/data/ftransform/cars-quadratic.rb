!COMMENT!
method: fuzzy numbers, partition: quadratic, r=0.0500, gamma=0.3000
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
UseFuzzyFilter=false

NumberOfAntecedentVariables=5
NumberOfSuccedentVariables=1
NumberOfRules=125

AntVariable1
 name=cylinders
 settings=linguistic
 context=<3,8>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_8.000
  type=quadratic
  parameters= 6.75 7.375 8 8 8 8
 End_UserTerm
 UserTerm
  name=approx_3.000
  type=quadratic
  parameters= 3 3 3 3 3.625 4.25
 End_UserTerm
 UserTerm
  name=approx_4.250
  type=quadratic
  parameters= 3 3.625 4.25 4.25 4.875 5.5
 End_UserTerm
 UserTerm
  name=approx_5.500
  type=quadratic
  parameters= 4.25 4.875 5.5 5.5 6.125 6.75
 End_UserTerm
 UserTerm
  name=approx_6.750
  type=quadratic
  parameters= 5.5 6.125 6.75 6.75 7.375 8
 End_UserTerm
End_AntVariable1

AntVariable2
 name=displacement
 settings=linguistic
 context=<68,455>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_326.000
  type=quadratic
  parameters= 197 261.5 326 326 390.5 455
 End_UserTerm
 UserTerm
  name=approx_455.000
  type=quadratic
  parameters= 326 390.5 455 455 455 455
 End_UserTerm
 UserTerm
  name=approx_68.000
  type=quadratic
  parameters= 68 68 68 68 132.5 197
 End_UserTerm
 UserTerm
  name=approx_197.000
  type=quadratic
  parameters= 68 132.5 197 197 261.5 326
 End_UserTerm
End_AntVariable2

AntVariable3
 name=horsepower
 settings=linguistic
 context=<46,230>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_138.000
  type=quadratic
  parameters= 92 115 138 138 161 184
 End_UserTerm
 UserTerm
  name=approx_184.000
  type=quadratic
  parameters= 138 161 184 184 207 230
 End_UserTerm
 UserTerm
  name=approx_46.000
  type=quadratic
  parameters= 46 46 46 46 69 92
 End_UserTerm
 UserTerm
  name=approx_92.000
  type=quadratic
  parameters= 46 69 92 92 115 138
 End_UserTerm
End_AntVariable3

AntVariable4
 name=weight
 settings=linguistic
 context=<1613,5140>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_3964.333
  type=quadratic
  parameters= 2788.67 3376.5 3964.33 3964.33 4552.17 5140
 End_UserTerm
 UserTerm
  name=approx_5140.000
  type=quadratic
  parameters= 3964.33 4552.17 5140 5140 5140 5140
 End_UserTerm
 UserTerm
  name=approx_1613.000
  type=quadratic
  parameters= 1613 1613 1613 1613 2200.83 2788.67
 End_UserTerm
 UserTerm
  name=approx_2788.667
  type=quadratic
  parameters= 1613 2200.83 2788.67 2788.67 3376.5 3964.33
 End_UserTerm
End_AntVariable4

AntVariable5
 name=acceleration
 settings=linguistic
 context=<8,24.8>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_8.000
  type=quadratic
  parameters= 8 8 8 8 10.1 12.2
 End_UserTerm
 UserTerm
  name=approx_12.200
  type=quadratic
  parameters= 8 10.1 12.2 12.2 14.3 16.4
 End_UserTerm
 UserTerm
  name=approx_16.400
  type=quadratic
  parameters= 12.2 14.3 16.4 16.4 18.5 20.6
 End_UserTerm
 UserTerm
  name=approx_20.600
  type=quadratic
  parameters= 16.4 18.5 20.6 20.6 22.7 24.8
 End_UserTerm
End_AntVariable5

SucVariable1
 name=mpg
 settings=linguistic
 context=<9,46.6>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_8.000" | "ra sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_3964.333" "approx_8.000" | "ra sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_3964.333" "approx_8.000" | "ra sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_5140.000" "approx_8.000" | "sm"
 "approx_3.000" "approx_68.000" "approx_46.000" "approx_1613.000" "approx_12.200" | "ro bi"
 "approx_4.250" "approx_68.000" "approx_46.000" "approx_1613.000" "approx_12.200" | "ro bi"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_12.200" | "ro bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_12.200" | "ro bi"
 "approx_3.000" "approx_68.000" "approx_92.000" "approx_1613.000" "approx_12.200" | "me"
 "approx_4.250" "approx_68.000" "approx_92.000" "approx_1613.000" "approx_12.200" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_12.200" | "qr bi"
 "approx_4.250" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_12.200" | "qr bi"
 "approx_3.000" "approx_68.000" "approx_138.000" "approx_1613.000" "approx_12.200" | "me"
 "approx_3.000" "approx_197.000" "approx_138.000" "approx_1613.000" "approx_12.200" | "ml me"
 "approx_3.000" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_12.200" | "qr bi"
 "approx_4.250" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_12.200" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_12.200" | "qr bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_12.200" | "qr bi"
 "approx_3.000" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "ml me"
 "approx_4.250" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "vr bi"
 "approx_5.500" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "vr sm"
 "approx_6.750" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "vr sm"
 "approx_5.500" "approx_326.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "qr sm"
 "approx_6.750" "approx_326.000" "approx_92.000" "approx_2788.667" "approx_12.200" | "qr sm"
 "approx_3.000" "approx_68.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "ml me"
 "approx_4.250" "approx_68.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "me"
 "approx_3.000" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "me"
 "approx_4.250" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "me"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "me"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "me"
 "approx_8.000" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "qr sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "qr sm"
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_12.200" | "ro sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_2788.667" "approx_12.200" | "ra sm"
 "approx_5.500" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_6.750" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_8.000" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "qr sm"
 "approx_8.000" "approx_455.000" "approx_138.000" "approx_3964.333" "approx_12.200" | "ra sm"
 "approx_8.000" "approx_197.000" "approx_184.000" "approx_3964.333" "approx_12.200" | "ra sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_3964.333" "approx_12.200" | "sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_3964.333" "approx_12.200" | "ra sm"
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_5140.000" "approx_12.200" | "sm"
 "approx_8.000" "approx_455.000" "approx_138.000" "approx_5140.000" "approx_12.200" | "sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_5140.000" "approx_12.200" | "sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_5140.000" "approx_12.200" | "sm"
 "approx_3.000" "approx_68.000" "approx_46.000" "approx_1613.000" "approx_16.400" | "ro bi"
 "approx_4.250" "approx_68.000" "approx_46.000" "approx_1613.000" "approx_16.400" | "ro bi"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_16.400" | "qr bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_16.400" | "qr bi"
 "approx_3.000" "approx_68.000" "approx_92.000" "approx_1613.000" "approx_16.400" | "vr bi"
 "approx_4.250" "approx_68.000" "approx_92.000" "approx_1613.000" "approx_16.400" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_16.400" | "vr bi"
 "approx_4.250" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_16.400" | "vr bi"
 "approx_3.000" "approx_68.000" "approx_138.000" "approx_1613.000" "approx_16.400" | "ml me"
 "approx_4.250" "approx_68.000" "approx_138.000" "approx_1613.000" "approx_16.400" | "me"
 "approx_3.000" "approx_197.000" "approx_138.000" "approx_1613.000" "approx_16.400" | "me"
 "approx_4.250" "approx_197.000" "approx_138.000" "approx_1613.000" "approx_16.400" | "me"
 "approx_3.000" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_16.400" | "qr bi"
 "approx_4.250" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_16.400" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_16.400" | "vr bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_16.400" | "vr bi"
 "approx_5.500" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_3.000" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_4.250" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_16.400" | "vr bi"
 "approx_3.000" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_4.250" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_3.000" "approx_68.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "vr sm"
 "approx_4.250" "approx_68.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "vr sm"
 "approx_3.000" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_4.250" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "ml me"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "qr sm"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "qr sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "qr sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "qr sm"
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_16.400" | "qr sm"
 "approx_5.500" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_16.400" | "qr sm"
 "approx_6.750" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_16.400" | "qr sm"
 "approx_5.500" "approx_326.000" "approx_92.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_6.750" "approx_326.000" "approx_92.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_8.000" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ml sm"
 "approx_8.000" "approx_455.000" "approx_138.000" "approx_3964.333" "approx_16.400" | "ro sm"
 "approx_8.000" "approx_197.000" "approx_184.000" "approx_3964.333" "approx_16.400" | "si sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_3964.333" "approx_16.400" | "sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_3964.333" "approx_16.400" | "sm"
 "approx_8.000" "approx_326.000" "approx_138.000" "approx_5140.000" "approx_16.400" | "ra sm"
 "approx_8.000" "approx_326.000" "approx_184.000" "approx_5140.000" "approx_16.400" | "ve sm"
 "approx_8.000" "approx_455.000" "approx_184.000" "approx_5140.000" "approx_16.400" | "ve sm"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_20.600" | "qr bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_1613.000" "approx_20.600" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_20.600" | "me"
 "approx_4.250" "approx_197.000" "approx_92.000" "approx_1613.000" "approx_20.600" | "me"
 "approx_3.000" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_20.600" | "qr bi"
 "approx_4.250" "approx_68.000" "approx_46.000" "approx_2788.667" "approx_20.600" | "qr bi"
 "approx_3.000" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_20.600" | "vr bi"
 "approx_4.250" "approx_197.000" "approx_46.000" "approx_2788.667" "approx_20.600" | "vr bi"
 "approx_3.000" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "ml me"
 "approx_4.250" "approx_68.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "ml me"
 "approx_3.000" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "me"
 "approx_4.250" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "me"
 "approx_5.500" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "vr sm"
 "approx_6.750" "approx_197.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "vr sm"
 "approx_5.500" "approx_326.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_6.750" "approx_326.000" "approx_92.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_2788.667" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_20.600" | "qr sm"
 "approx_6.750" "approx_197.000" "approx_92.000" "approx_3964.333" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_92.000" "approx_3964.333" "approx_20.600" | "ro sm"
 "approx_6.750" "approx_326.000" "approx_92.000" "approx_3964.333" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_20.600" | "ro sm"
 "approx_6.750" "approx_197.000" "approx_138.000" "approx_3964.333" "approx_20.600" | "ro sm"
 "approx_5.500" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_20.600" | "ml sm"
 "approx_6.750" "approx_326.000" "approx_138.000" "approx_3964.333" "approx_20.600" | "ml sm"
END_RULES
