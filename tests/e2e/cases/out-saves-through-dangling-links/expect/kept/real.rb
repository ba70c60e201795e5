!COMMENT!
method: linguistic, quantifier: implicational, r=0.0050, gamma=0.2000
DataFile: @DIR@/small.dat
Varfile: @DIR@/small.var
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=2
NumberOfSuccedentVariables=1
NumberOfRules=5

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
 "ex sm" "ex bi" | "ex bi"
 "me" "me" | "me"
 "ex bi" "ze" | "ex sm"
 "ex sm" "ex bi" | "vr bi"
 "me" "me" | "ex bi"
END_RULES
