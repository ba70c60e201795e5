!COMMENT!
Ahoj
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=2
NumberOfSuccedentVariables=1
NumberOfRules=11

AntVariable1
 name=x
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable1

AntVariable2
 name=y
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable2

SucVariable1
 name=t
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "sm" "bi" | "bi"
 "sm" "bi" | "bi"
 "sm" "bi" | "sm"
 "me" "me" | "me"
 "sm" "bi" | "bi"
 "me" "me" | "me"
 "bi" "ze" | "sm"
 "sm" "bi" | "me"
 "me" "me" | "bi"
 "bi" "ze" | "sm"
 "sm" "bi" | "me"
END_RULES
