!COMMENT!
Ahoj
DataFile: cars.dat
Varfile: cars.var
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Fuzzy_Approximation-logical
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=5
NumberOfSuccedentVariables=1
NumberOfRules=186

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
 "ve bi" "ml bi" "ml me" "ml me" "ml sm" | "ml sm"
 "ve bi" "ml bi" "ml bi" "ml bi" "ml sm" | "ml sm"
 "ve bi" "ve bi" "bi" "ml bi" "sm" | "ml sm"
 "ve bi" "ve bi" "ve bi" "ml bi" "ve sm" | "sm"
 "ve bi" "ve bi" "ve bi" "bi" "sm" | "sm"
 "ve bi" "bi" "ml bi" "ml bi" "ve sm" | "ml sm"
 "ve bi" "bi" "ml bi" "ml me" "sm" | "ml sm"
 "ve bi" "ml bi" "ml bi" "ml me" "ze" | "sm"
 "ve bi" "bi" "ml me" "ml bi" "sm" | "ml sm"
 "ve bi" "ve bi" "ve bi" "me" "sm" | "sm"
 "ml bi" "ml me" "ml sm" "ml me" "ml me" | "ml me"
 "ml bi" "ml me" "ml me" "ml me" "ml me" | "ml sm"
 "ml sm" "ve sm" "ml sm" "ml sm" "me" | "ml me"
 "ml sm" "ve sm" "ze" "ve sm" "ml bi" | "ml me"
 "ml sm" "sm" "ml sm" "ml me" "ml me" | "me"
 "ml sm" "sm" "ml sm" "ml sm" "ml me" | "me"
 "ml sm" "ml sm" "ml me" "ml sm" "ml sm" | "ml me"
 "ml bi" "ml me" "ml sm" "ml me" "me" | "ml me"
 "ve bi" "ml bi" "ve bi" "bi" "ml me" | "ve sm"
 "ve bi" "ml bi" "bi" "ml bi" "me" | "ve sm"
 "ve bi" "ml bi" "ve bi" "ml bi" "ml me" | "ve sm"
 "ve bi" "ml bi" "bi" "ve bi" "ml bi" | "ze"
 "ml sm" "ml sm" "ml sm" "ml sm" "ml me" | "ml me"
 "ml bi" "me" "ml me" "ml me" "ml me" | "ml sm"
 "ml bi" "ml me" "ml sm" "ml me" "ml me" | "ml sm"
 "ve bi" "ml bi" "ml bi" "ml bi" "ml sm" | "sm"
 "ve bi" "bi" "ml bi" "bi" "ml sm" | "sm"
 "ve bi" "ml bi" "ml bi" "ml bi" "ml me" | "sm"
 "ve bi" "ml bi" "ml me" "ml bi" "ml me" | "sm"
 "ve bi" "bi" "ml bi" "ve bi" "ml sm" | "ve sm"
 "ve bi" "bi" "ml bi" "ve bi" "ml sm" | "sm"
 "ml bi" "ml me" "ml me" "me" "ml me" | "ml sm"
 "ml sm" "ml sm" "ml sm" "ml sm" "ml bi" | "ml me"
 "ml bi" "ml me" "ml me" "ml me" "me" | "ml sm"
 "ml bi" "ml me" "ml sm" "me" "me" | "ml sm"
 "ml sm" "sm" "ml sm" "ml sm" "ml me" | "ml me"
 "ml sm" "ve sm" "ml sm" "sm" "me" | "ml me"
 "ml sm" "ve sm" "sm" "ve sm" "ml bi" | "ml bi"
 "ml sm" "ve sm" "sm" "ze" "ml bi" | "ml bi"
 "ml sm" "ve sm" "ve sm" "ve sm" "ml bi" | "ml me"
 "ml sm" "ve sm" "ml sm" "ml sm" "ml me" | "me"
 "ml sm" "ve sm" "ve sm" "ml sm" "ve bi" | "me"
 "ve bi" "bi" "ml bi" "ml bi" "ml sm" | "sm"
 "ve bi" "ml bi" "ml me" "ml bi" "ml me" | "ml sm"
 "ve bi" "ml bi" "ml me" "ml bi" "ml sm" | "ml sm"
 "ve bi" "ve bi" "ve bi" "bi" "ml sm" | "ve sm"
 "ve bi" "ml bi" "ml bi" "bi" "ml me" | "sm"
 "ve bi" "ml bi" "ml bi" "bi" "ml me" | "ve sm"
 "ze" "ve sm" "ml me" "ml sm" "ml me" | "ml sm"
 "ml sm" "ml sm" "ml me" "me" "me" | "ml sm"
 "ml sm" "sm" "ml sm" "me" "ml bi" | "ml me"
 "ml sm" "ve sm" "sm" "ml sm" "ml bi" | "ml me"
 "ml sm" "ve sm" "ml sm" "ml sm" "ml me" | "ml me"
 "ml sm" "sm" "ml me" "ml sm" "me" | "me"
 "ve bi" "ml bi" "ml me" "ml bi" "ml sm" | "sm"
 "ve bi" "ml bi" "ml me" "ml bi" "me" | "sm"
 "ve bi" "ve bi" "bi" "ve bi" "ml sm" | "ve sm"
 "ve bi" "bi" "ml me" "bi" "ml sm" | "sm"
 "ve bi" "ve bi" "ve bi" "ve bi" "ml sm" | "sm"
 "ve bi" "ve bi" "ve bi" "ve bi" "ml sm" | "ve sm"
 "ml bi" "me" "ml me" "me" "ml me" | "ml sm"
 "ml bi" "ml me" "ml me" "ml me" "ml bi" | "ml sm"
 "ml bi" "ml me" "ml sm" "ml me" "ml me" | "me"
 "ml sm" "ve sm" "ze" "sm" "ml bi" | "ml me"
 "ve bi" "bi" "ml me" "ve bi" "ml me" | "ve sm"
 "ve bi" "ml bi" "ml bi" "bi" "ml sm" | "ve sm"
 "ml bi" "me" "ml me" "ml me" "me" | "ml sm"
 "ml sm" "ve sm" "ml sm" "ml sm" "ml bi" | "ml me"
 "ze" "ve sm" "ml sm" "ml sm" "ml me" | "ml sm"
 "ml bi" "ml sm" "ml me" "ml sm" "ml me" | "ml me"
 "ve bi" "bi" "ve bi" "ml bi" "sm" | "ml sm"
 "ml sm" "ze" "ve sm" "ve sm" "ml bi" | "ml me"
 "ml sm" "sm" "ml sm" "ml me" "ml me" | "ml me"
 "ml sm" "ml sm" "ml me" "ml me" "ml me" | "me"
 "ml bi" "ml sm" "me" "ml me" "ml me" | "ml me"
 "ml bi" "ml me" "ml sm" "me" "ml me" | "ml me"
 "ml sm" "ve sm" "sm" "sm" "ml bi" | "ml bi"
 "ml bi" "ml me" "ml me" "ml bi" "ml me" | "ml sm"
 "ve bi" "ml bi" "ml me" "ve bi" "me" | "sm"
 "ve bi" "ml bi" "ml me" "bi" "ml me" | "sm"
 "ml sm" "ve sm" "sm" "sm" "ml me" | "ml me"
 "ml sm" "ve sm" "ve sm" "ve sm" "ml me" | "ml bi"
 "ml sm" "ve sm" "sm" "sm" "ml me" | "ml bi"
 "ml bi" "me" "ml sm" "ml me" "ml me" | "ml sm"
 "ml bi" "ml me" "ml sm" "ml me" "ml bi" | "ml sm"
 "ml bi" "ml me" "ml sm" "me" "ml bi" | "ml sm"
 "ve bi" "bi" "ml bi" "bi" "ml sm" | "ml sm"
 "ve bi" "ml bi" "ml me" "bi" "ml me" | "ml sm"
 "ve bi" "ml bi" "ml me" "bi" "me" | "ml sm"
 "ml bi" "me" "ml me" "ml bi" "ml bi" | "ml sm"
 "ml bi" "ml me" "ml me" "ml bi" "ml bi" | "ml sm"
 "ml bi" "me" "ml sm" "ml bi" "ml bi" | "ml sm"
 "ml bi" "me" "ml me" "me" "me" | "ml me"
 "ve bi" "ml me" "ml me" "ml me" "ml me" | "ml me"
 "ml sm" "ml sm" "ml sm" "ml me" "ml me" | "me"
 "ml bi" "me" "ml me" "ml me" "ml me" | "ml me"
 "ml sm" "ml sm" "ml sm" "ml me" "ml bi" | "me"
 "ml sm" "sm" "ml me" "ml sm" "ml me" | "me"
 "ml bi" "ml sm" "ml me" "me" "me" | "ml sm"
 "ml sm" "sm" "ml sm" "ml me" "me" | "me"
 "ml sm" "sm" "ml sm" "me" "ml me" | "me"
 "ml sm" "ml sm" "ml me" "me" "me" | "ml me"
 "ml sm" "ml sm" "me" "ml me" "ml me" | "me"
 "ml sm" "ml sm" "ml sm" "ml me" "me" | "me"
 "ve bi" "ml bi" "me" "ml bi" "ml me" | "ml sm"
 "ml bi" "ml me" "ml me" "ml me" "me" | "ml me"
 "ml bi" "me" "ml sm" "me" "ml me" | "ml me"
 "ml sm" "ve sm" "ve sm" "sm" "bi" | "ml me"
 "ml sm" "ve sm" "ve sm" "ml sm" "bi" | "me"
 "ml sm" "ve sm" "ml sm" "ve sm" "ml sm" | "ml me"
 "ml sm" "ml sm" "ml me" "me" "ml me" | "ml me"
 "ml sm" "sm" "ml sm" "ml me" "bi" | "ml sm"
 "ml bi" "ml sm" "ml me" "me" "ml me" | "ml sm"
 "ml bi" "ml sm" "me" "ml bi" "ml me" | "ml sm"
 "ml sm" "ve sm" "ve sm" "ve sm" "ml bi" | "ml bi"
 "ml sm" "ml sm" "ml me" "ml sm" "ml me" | "ml me"
 "ve bi" "ml me" "ml me" "ml bi" "ml bi" | "ml sm"
 "ve bi" "ml bi" "ml me" "ml bi" "me" | "ml sm"
 "ve bi" "bi" "ml bi" "ml bi" "ml sm" | "ml sm"
 "ml sm" "ml sm" "ml sm" "ml me" "ml me" | "ml me"
 "ml sm" "ve sm" "ml sm" "sm" "ml me" | "ml bi"
 "ml bi" "ml sm" "ml me" "ml me" "me" | "ml me"
 "ze" "ve sm" "ml me" "ml me" "ml me" | "ml me"
 "ml sm" "ve sm" "ve sm" "sm" "bi" | "ve bi"
 "ml sm" "ve sm" "sm" "ve sm" "me" | "ml bi"
 "ml sm" "ve sm" "ve sm" "sm" "ml bi" | "ml bi"
 "ve bi" "ml bi" "ml me" "ml me" "ml me" | "ml me"
 "ml bi" "me" "ml me" "ml me" "ml bi" | "ml me"
 "ml bi" "ml me" "ml sm" "me" "ml bi" | "ml me"
 "ml bi" "me" "ml sm" "ml me" "ml me" | "ml me"
 "ml bi" "me" "ml me" "ml me" "ml bi" | "ml sm"
 "ml bi" "ml me" "me" "ml me" "me" | "ml sm"
 "ml bi" "me" "ml bi" "ml me" "ml me" | "ml sm"
 "ml sm" "ve sm" "sm" "ml sm" "ml me" | "ml me"
 "ml sm" "sm" "ml me" "ml sm" "me" | "ml me"
 "ml sm" "sm" "ml sm" "ml sm" "me" | "ml bi"
 "ml sm" "ml sm" "ml sm" "ml sm" "me" | "ml me"
 "me" "ml sm" "ml me" "ml me" "ml me" | "ml me"
 "ml bi" "ml sm" "me" "me" "ml me" | "ml sm"
 "ml sm" "ml sm" "me" "ml me" "ml me" | "ml me"
 "ml bi" "ml sm" "ml me" "ml me" "ml me" | "ml sm"
 "ml sm" "ve sm" "ml sm" "sm" "me" | "ml bi"
 "ml bi" "me" "me" "ml me" "ml me" | "ml me"
 "ml bi" "me" "ml sm" "ml me" "ml bi" | "ml me"
 "ve bi" "ml bi" "ml bi" "ml bi" "me" | "ml sm"
 "ve bi" "ml me" "me" "ml me" "me" | "ml me"
 "ml sm" "ve sm" "sm" "sm" "me" | "ml bi"
 "ml sm" "ml sm" "ml sm" "ml me" "me" | "ml me"
 "me" "ml me" "ml sm" "ml me" "ml bi" | "me"
 "ve bi" "ml bi" "me" "ml bi" "ml me" | "me"
 "ml sm" "ml sm" "ml sm" "ml me" "ve bi" | "ml me"
 "ve bi" "ml me" "ml sm" "ml me" "bi" | "me"
 "ml sm" "sm" "sm" "ml sm" "ml me" | "ml bi"
 "ml sm" "sm" "sm" "ml sm" "me" | "ml bi"
 "ml sm" "ve sm" "sm" "ml sm" "me" | "ml bi"
 "ml bi" "ml me" "me" "ml me" "ml sm" | "ml me"
 "ml bi" "ml me" "me" "ml me" "ml me" | "ml me"
 "ml sm" "ve sm" "sm" "ml sm" "ml me" | "ml bi"
 "ml sm" "ml sm" "ml sm" "ml me" "ml bi" | "ml me"
 "ml sm" "ml sm" "ml sm" "me" "ml bi" | "me"
 "ml bi" "me" "ml sm" "ml me" "ml bi" | "ml sm"
 "ml sm" "sm" "ml sm" "ml sm" "ml me" | "ml bi"
 "ml sm" "ml sm" "ml me" "ml me" "me" | "ml me"
 "ml sm" "ve sm" "ve sm" "ml sm" "ve bi" | "ve bi"
 "me" "ml sm" "sm" "me" "ml bi" | "ml bi"
 "ml sm" "ml sm" "sm" "ml me" "bi" | "ml me"
 "ml sm" "ve sm" "sm" "ve sm" "ml me" | "ve bi"
 "ml sm" "ve sm" "sm" "ve sm" "me" | "ml me"
 "ml bi" "ml sm" "ml me" "ml me" "ml sm" | "ml bi"
 "ze" "ve sm" "ml me" "ml sm" "ml sm" | "me"
 "ml sm" "ml sm" "ml sm" "ml sm" "me" | "ml bi"
 "ml sm" "ve sm" "sm" "ve sm" "ml me" | "bi"
 "ml sm" "sm" "ml me" "ml me" "me" | "ml bi"
 "ml sm" "sm" "ml sm" "ml me" "ml bi" | "ml bi"
 "ml bi" "ml sm" "ml sm" "ml me" "ml bi" | "ml me"
 "ml bi" "ml sm" "me" "ml me" "ml me" | "me"
 "ml bi" "ml sm" "me" "me" "ml me" | "me"
 "ve bi" "ml bi" "ml me" "ml bi" "ml bi" | "ml me"
 "ml sm" "sm" "ml sm" "ml me" "ml bi" | "ml me"
 "ml sm" "sm" "ml sm" "ml sm" "ml bi" | "ml bi"
 "ml sm" "sm" "ml sm" "ml me" "ml me" | "ml bi"
 "ml sm" "sm" "ml sm" "sm" "me" | "ml bi"
 "ml bi" "ml me" "ml me" "me" "ml me" | "me"
 "ml bi" "me" "ml me" "ml me" "me" | "ml me"
 "ml sm" "ml sm" "ml sm" "me" "ml me" | "ml me"
 "ml sm" "ml sm" "ml sm" "ml sm" "ml sm" | "ml bi"
END_RULES
