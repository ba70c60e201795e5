!COMMENT!
method: fuzzy numbers, partition: triangular, r=0.0500, gamma=0.2000
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
UseFuzzyFilter=false

NumberOfAntecedentVariables=2
NumberOfSuccedentVariables=1
NumberOfRules=10

AntVariable1
 name=x
 settings=linguistic
 context=<0,10>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_0.000
  type=triang
  parameters= 0 0 5
 End_UserTerm
 UserTerm
  name=approx_5.000
  type=triang
  parameters= 0 5 10
 End_UserTerm
 UserTerm
  name=approx_10.000
  type=triang
  parameters= 5 10 10
 End_UserTerm
End_AntVariable1

AntVariable2
 name=y
 settings=linguistic
 context=<0,3>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_0.000
  type=triang
  parameters= 0 0 1
 End_UserTerm
 UserTerm
  name=approx_1.000
  type=triang
  parameters= 0 1 2
 End_UserTerm
 UserTerm
  name=approx_2.000
  type=triang
  parameters= 1 2 3
 End_UserTerm
 UserTerm
  name=approx_3.000
  type=triang
  parameters= 2 3 3
 End_UserTerm
End_AntVariable2

SucVariable1
 name=target
 settings=linguistic
 context=<-4,4>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "approx_0.000" "approx_0.000" | "vr bi"
 "approx_5.000" "approx_0.000" | "qr bi"
 "approx_10.000" "approx_0.000" | "qr bi"
 "approx_0.000" "approx_1.000" | "qr sm"
 "approx_10.000" "approx_1.000" | "vr sm"
 "approx_0.000" "approx_2.000" | "qr bi"
 "approx_5.000" "approx_2.000" | "me"
 "approx_10.000" "approx_2.000" | "si sm"
 "approx_0.000" "approx_3.000" | "ve bi"
 "approx_5.000" "approx_3.000" | "ro sm"
END_RULES
