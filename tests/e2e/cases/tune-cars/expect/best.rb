!COMMENT!
Ahoj
DataFile: cars.dat
Varfile: cars.var
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction-fallback
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=5
NumberOfSuccedentVariables=1
NumberOfRules=24

AntVariable1
 name=cylinders
 settings=linguistic
 context=<3,8>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable1

AntVariable2
 name=displacement
 settings=linguistic
 context=<68,455>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable2

AntVariable3
 name=horsepower
 settings=linguistic
 context=<46,230>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable3

AntVariable4
 name=weight
 settings=linguistic
 context=<1613,5140>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable4

AntVariable5
 name=acceleration
 settings=linguistic
 context=<8,24.8>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable5

SucVariable1
 name=mpg
 settings=linguistic
 context=<9,46.6>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "ro sm" "sm" "qr sm" "ro sm" "me" | "me"
 "ro sm" "ve sm" "ro sm" "ra sm" "me" | "vr bi"
 "ro sm" "sm" "qr sm" "ml sm" "ml me" | "me"
 "ex bi" "ml bi" "qr bi" "ml bi" "vr sm" | "sm"
 "ro sm" "ml sm" "ra sm" "ro sm" "ro bi" | "vr sm"
 "ro sm" "si sm" "sm" "sm" "ro bi" | "qr bi"
 "ex bi" "ml bi" "qr bi" "bi" "vr sm" | "sm"
 "ro sm" "sm" "qr sm" "qr sm" "me" | "me"
 "ro sm" "ve sm" "ro sm" "ra sm" "vr bi" | "vr bi"
 "qr bi" "me" "qr sm" "ml me" "ml me" | "qr sm"
 "ro sm" "ve sm" "sm" "sm" "ml me" | "vr bi"
 "qr bi" "me" "ro sm" "ml me" "vr bi" | "qr sm"
 "ro sm" "ve sm" "si sm" "si sm" "qr bi" | "ro bi"
 "qr bi" "me" "qr sm" "qr bi" "qr bi" | "qr sm"
 "ro sm" "ve sm" "sm" "sm" "qr bi" | "qr bi"
 "ro sm" "ve sm" "sm" "sm" "vr bi" | "qr bi"
 "qr bi" "vr sm" "ro sm" "me" "vr bi" | "vr sm"
 "ro sm" "sm" "ra sm" "ml sm" "me" | "qr bi"
 "ro sm" "ml sm" "ro sm" "ml me" "qr bi" | "ml me"
 "ro sm" "sm" "sm" "ra sm" "me" | "ro bi"
 "ro sm" "sm" "ra sm" "qr sm" "qr bi" | "qr bi"
 "ro sm" "ml sm" "ro sm" "qr sm" "ml me" | "vr bi"
 "ro sm" "ro sm" "qr sm" "qr sm" "me" | "ml me"
 "ro sm" "sm" "ro sm" "qr sm" "ro bi" | "vr bi"
END_RULES
