!COMMENT!
Ahoj
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=3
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

AntVariable3
 name=z
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable3

SucVariable1
 name=t
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "ex sm" "ex bi" "ze" | "ex bi"
 "ex sm" "ex bi" "me" | "ex bi"
 "ex sm" "ex bi" "ze" | "ex sm"
 "me" "me" "ze" | "me"
 "ex sm" "ex bi" "ex sm" | "ex bi"
 "me" "me" "ze" | "me"
 "ex bi" "ze" "ze" | "ex sm"
 "ex sm" "ex bi" "ze" | "vr bi"
 "me" "me" "ze" | "ex bi"
 "ex bi" "ze" "ze" | "ex sm"
 "ex sm" "ex bi" "ze" | "vr bi"
END_RULES
