
 kept: plain true 
 kept: macro true 
 kept: constant true 
 kept: text after the condition is read 
 kept: text after #endif is read 